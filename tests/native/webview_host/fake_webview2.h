/*
 * Every fake derives from Fake, which gives it reference counting and a QueryInterface limited to
 * the listed interfaces. Fakes are built through make_fake, which wraps the new object in a
 * ComPtr. Ownership runs downward: a FakeEnvironment keeps each FakeController it made, each
 * controller owns one FakeWebView, and each web view owns one FakeSettings, so a test reaches the
 * whole tree from the environment. Strings leave through hand_out as CoTaskMemAlloc copies, and
 * handlers are held through keep, so a completion posted to the main loop still has its handler
 * when it runs. fake_factory is the entry point: it records the host's options and then posts the
 * environment.
 */
#pragma once
// A stand-in for the web view's runtime behind the SDK's own COM interfaces (from the package's
// header): an environment, its controller and web view, their settings, and the event arguments
// and objects the runtime hands the host. It records what the host asks for and lets a test
// raise the web view's events; completions arrive later on the main loop, as the runtime's do.
// What the host never calls answers E_NOTIMPL (generated stubs).

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "shell/platform/windows/com_ptr.h"
#include "shell/platform/windows/webview2_environment.h"
#include "shell/platform/windows/webview2_sdk.h"
#include "shell/platform/windows/wide_text.h"
#include "webview2_stubs.h"

namespace nerith::testing::webview2 {

using nerith::windows_platform::to_utf8;
using nerith::windows_platform::to_wide;
using shell::windows_platform::EnvironmentFactory;

// IUnknown over a stub class; `Answers` are the interfaces QueryInterface gives out.
template <class Stubs, class... Answers>
class Fake : public Stubs {
 public:
  // Clears *out first, so that any refusal leaves null. The fold over Answers stops at the first
  // IID that matches and casts this to that base, so the caller gets the vtable of that interface.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) *out = static_cast<IUnknown*>(this);
    ((iid == __uuidof(Answers) ? (*out = static_cast<Answers*>(this), true) : false) || ...);
    // Only a successful query adds a reference, which the caller then owns.
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  // Virtual so that delete this in Release destroys the most-derived fake, together with any
  // ComPtr members it holds.
  virtual ~Fake() = default;

 private:
  // Starts at one, the creator's reference, so the first Release without a matching AddRef deletes
  // the object.
  std::atomic<ULONG> count_{1};
};

// A new fake's count starts at one, and the ComPtr takes it through adopt rather than share.
template <class T, class... Args>
ComPtr<T> make_fake(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Copies the text as UTF-16 with its terminator into CoTaskMemAlloc memory, which the caller frees
// with CoTaskMemFree; e.g. "GET" needs (3+1)*2 = 8 bytes.
inline HRESULT hand_out(const std::string& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  const std::wstring wide = to_wide(text);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::wmemcpy(*out, wide.c_str(), wide.size() + 1);
  return S_OK;
}

// Takes a reference of its own to a handler the host passed in, so the handler outlives the call
// that registered it or that posted its completion.
template <class I>
ComPtr<I> keep(I* handler) {
  return ComPtr<I>::share(handler);
}

class FakeSettings : public Fake<ICoreWebView2Settings3Stubs, ICoreWebView2Settings,
                                 ICoreWebView2Settings2, ICoreWebView2Settings3> {
 public:
  // Holds only the flags the host set; the getter for any other flag answers TRUE.
  std::map<std::string, BOOL> values;  // each put_ the host made, by the property's name
#define NERITH_FAKE_FLAG(name)                                 \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {  \
    values[#name] = value;                                     \
    return S_OK;                                               \
  }                                                            \
  HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override { \
    *value = values.count(#name) ? values[#name] : TRUE;       \
    return S_OK;                                               \
  }
  // Each line expands to an overriding put_/get_ pair; a settings property not listed here keeps
  // the stub's answer.
  NERITH_FAKE_FLAG(IsScriptEnabled)
  NERITH_FAKE_FLAG(IsWebMessageEnabled)
  NERITH_FAKE_FLAG(AreDefaultScriptDialogsEnabled)
  NERITH_FAKE_FLAG(IsStatusBarEnabled)
  NERITH_FAKE_FLAG(AreDevToolsEnabled)
  NERITH_FAKE_FLAG(AreDefaultContextMenusEnabled)
  NERITH_FAKE_FLAG(AreHostObjectsAllowed)
  NERITH_FAKE_FLAG(IsZoomControlEnabled)
  NERITH_FAKE_FLAG(IsBuiltInErrorPageEnabled)
  NERITH_FAKE_FLAG(AreBrowserAcceleratorKeysEnabled)
#undef NERITH_FAKE_FLAG
};

// Filled only by FakeEnvironment::CreateWebResourceResponse; status stays 0 until then.
class FakeResponse
    : public Fake<ICoreWebView2WebResourceResponseStubs, ICoreWebView2WebResourceResponse> {
 public:
  std::string body;
  int status = 0;
  std::string reason;
  std::string headers;  // as the host gave them: "Name: value" lines
};

class FakeRequest
    : public Fake<ICoreWebView2WebResourceRequestStubs, ICoreWebView2WebResourceRequest> {
 public:
  explicit FakeRequest(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return hand_out("GET", method); }

 private:
  std::string uri_;
};

// The request is made once, at construction, so every get_Request hands out the same object with a
// new reference for the caller.
class FakeResourceRequestedArgs : public Fake<ICoreWebView2WebResourceRequestedEventArgsStubs,
                                              ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit FakeResourceRequestedArgs(std::string uri)
      : request_(make_fake<FakeRequest>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  // Keeps its own reference, so the response outlives the host's pointer; a later put replaces the
  // earlier response.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  // Every request reports the document context, whatever its URI.
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* c) override {
    *c = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }
  // The response the host set, or null.
  FakeResponse* response() const { return static_cast<FakeResponse*>(response_.get()); }

 private:
  ComPtr<FakeRequest> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

// get_IsUserInitiated always answers FALSE; cancelled starts FALSE and holds the host's last
// put_Cancel, for a test to read after raising the event.
class FakeNavigationArgs : public Fake<ICoreWebView2NavigationStartingEventArgsStubs,
                                       ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit FakeNavigationArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    *value = cancelled;
    return S_OK;
  }
  BOOL cancelled = FALSE;

 private:
  std::string uri_;
};

class FakeNewWindowArgs : public Fake<ICoreWebView2NewWindowRequestedEventArgsStubs,
                                      ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit FakeNewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    *value = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    // Records only whether the host gave a web view to open the page in, not which one.
    new_window = window != nullptr;
    return S_OK;
  }
  BOOL handled = FALSE;
  bool new_window = false;

 private:
  std::string uri_;
};

class FakeFile : public Fake<ICoreWebView2FileStubs, ICoreWebView2File> {
 public:
  explicit FakeFile(std::wstring path) : path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override {
    // The path is stored wide, turned into UTF-8, and widened again by hand_out.
    return hand_out(to_utf8(path_), path);
  }

 private:
  std::wstring path_;
};

class FakeObjects
    : public Fake<ICoreWebView2ObjectCollectionViewStubs, ICoreWebView2ObjectCollectionView> {
 public:
  explicit FakeObjects(std::vector<ComPtr<IUnknown>> objects) : objects_(std::move(objects)) {}
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(objects_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    // An index at or past the count is refused; an index in range gives the caller its own
    // reference.
    if (index >= objects_.size()) return E_INVALIDARG;
    *value = objects_[index].get();
    (*value)->AddRef();
    return S_OK;
  }

 private:
  std::vector<ComPtr<IUnknown>> objects_;
};

class FakeMessageArgs : public Fake<ICoreWebView2WebMessageReceivedEventArgs2Stubs,
                                    ICoreWebView2WebMessageReceivedEventArgs,
                                    ICoreWebView2WebMessageReceivedEventArgs2> {
 public:
  // A text message, or (text empty and json set) one the page posted as an object.
  FakeMessageArgs(std::string source, std::string text, std::vector<std::wstring> files = {},
                  std::string json = {})
      : source_(std::move(source)), text_(std::move(text)), json_(std::move(json)) {
    std::vector<ComPtr<IUnknown>> objects;
    for (auto& path : files) {
      auto file = make_fake<FakeFile>(std::move(path));
      // Each file is stored as IUnknown through its ICoreWebView2File base, so a query for
      // ICoreWebView2File on that pointer finds the same object.
      objects.push_back(ComPtr<IUnknown>::share(static_cast<ICoreWebView2File*>(file.get())));
    }
    objects_ = make_fake<FakeObjects>(std::move(objects));
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_out(source_, value); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    // A message posted as an object cannot be read as a string: the getter answers E_INVALIDARG
    // with null, and only get_WebMessageAsJson gives its content.
    if (!json_.empty()) {
      *value = nullptr;
      return E_INVALIDARG;
    }
    return hand_out(text_, value);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    // A text message comes out as the JSON of an empty string, not as the JSON of its text.
    return hand_out(json_.empty() ? "\"\"" : json_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** v) override {
    *v = objects_.get();
    (*v)->AddRef();
    return S_OK;
  }

 private:
  std::string source_;
  std::string text_;
  std::string json_;
  ComPtr<FakeObjects> objects_;
};

struct AddedScript {
  std::string text;
  bool before_navigation = false;  // completed before the host's first Navigate
};

// The public vectors record the host's calls in the order they came, for a test to inspect after
// driving the host.
class FakeWebView : public Fake<ICoreWebView2Stubs, ICoreWebView2> {
 public:
  FakeWebView() : settings_(make_fake<FakeSettings>()) {}

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return hand_out(source, uri); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigations.push_back(to_utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* completed) override {
    // Each script gets its index in scripts and the completion id script-<index>, e.g. the third
    // script added completes with script-2.
    const size_t index = scripts.size();
    scripts.push_back({to_utf8(script), false});
    // The runtime completes later, on the main loop.
    shell::post_to_main([this, index, handler = keep(completed)] {
      scripts[index].before_navigation = navigations.empty();
      const std::wstring id = L"script-" + std::to_wstring(index);
      handler->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    posted.push_back(to_utf8(json));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
    filters.push_back({to_utf8(uri), context});
    return S_OK;
  }
// add_ keeps the handler and answers its position counted from one as the token, e.g. 2 for the
// second handler. remove_ accepts any token and drops nothing, so a handler once added is raised
// by every later event.
#define NERITH_FAKE_EVENT(name, Handler)                                                           \
  HRESULT STDMETHODCALLTYPE add_##name(Handler* handler, EventRegistrationToken* token) override { \
    name##_handlers.push_back(keep(handler));                                                      \
    token->value = static_cast<INT64>(name##_handlers.size());                                     \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##name(EventRegistrationToken) override { return S_OK; }        \
  std::vector<ComPtr<Handler>> name##_handlers;
  NERITH_FAKE_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  NERITH_FAKE_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  NERITH_FAKE_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  NERITH_FAKE_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
#undef NERITH_FAKE_EVENT

  // The web view's events, raised as the runtime raises them: to every handler, in order.
  template <class Args>
  ComPtr<Args> request(std::string uri) {
    // Builds the args from the URI alone, so this serves only events whose args take one string;
    // message args need more and go through raise_to directly.
    auto args = make_fake<Args>(std::move(uri));
    raise_to(args);
    return args;
  }
  // The overload is chosen by the type of the args. Handlers run at once, in the order they were
  // added, before raise_to returns.
  void raise_to(const ComPtr<FakeResourceRequestedArgs>& args) {
    for (auto& h : WebResourceRequested_handlers) h->Invoke(this, args.get());
  }
  void raise_to(const ComPtr<FakeNavigationArgs>& args) {
    for (auto& h : NavigationStarting_handlers) h->Invoke(this, args.get());
  }
  void raise_to(const ComPtr<FakeNewWindowArgs>& args) {
    for (auto& h : NewWindowRequested_handlers) h->Invoke(this, args.get());
  }
  void raise_to(const ComPtr<FakeMessageArgs>& args) {
    for (auto& h : WebMessageReceived_handlers) h->Invoke(this, args.get());
  }

  FakeSettings& settings() { return *settings_; }

  std::string source;
  std::vector<std::string> navigations;
  std::vector<AddedScript> scripts;
  std::vector<std::string> posted;
  std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> filters;

 private:
  ComPtr<FakeSettings> settings_;
};

class FakeController : public Fake<ICoreWebView2ControllerStubs, ICoreWebView2Controller> {
 public:
  // Each controller makes its own web view, so two controllers never share recorded calls.
  explicit FakeController(HWND parent) : parent(parent), webview_(make_fake<FakeWebView>()) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override {
    *webview = webview_.get();
    webview_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds.push_back(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* value) override {
    *value = bounds.empty() ? RECT{} : bounds.back();
    return S_OK;
  }
  // Visibility, focus and parent moves are accepted without being recorded.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override {
    *value = parent;
    return S_OK;
  }

  FakeWebView& webview() { return *webview_; }

  HWND parent;
  std::vector<RECT> bounds;
  bool closed = false;

 private:
  ComPtr<FakeWebView> webview_;
};

class FakeEnvironment : public Fake<ICoreWebView2EnvironmentStubs, ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* completed) override {
    // The controller is recorded at once, before its completion runs on the main loop, so a test
    // finds it in controllers while the host is still waiting.
    auto controller = make_fake<FakeController>(parent);
    controllers.push_back(controller);
    shell::post_to_main(
        [controller, handler = keep(completed)] { handler->Invoke(S_OK, controller.get()); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    auto response = make_fake<FakeResponse>();
    response->status = status;
    response->reason = reason ? to_utf8(reason) : "";
    response->headers = headers ? to_utf8(headers) : "";
    // Reads in 64 KiB chunks until a read fails or returns no bytes, so body holds the rest of the
    // stream from its current position; a null reason or null headers become empty text.
    if (content) {
      char buffer[65536];
      ULONG got = 0;
      while (SUCCEEDED(content->Read(buffer, sizeof buffer, &got)) && got > 0)
        response->body.append(buffer, got);
    }
    *out = response.get();
    // The caller gets its own reference; once the local ComPtr is released on return, that
    // reference is the only one left.
    response->AddRef();
    return S_OK;
  }

  std::vector<ComPtr<FakeController>> controllers;
};

// What the host asked the factory for, and the environment it was given.
struct FactoryRecord {
  std::wstring user_data_folder;
  std::vector<std::wstring> schemes;  // registered custom schemes, with their settings
  std::wstring target_version;
  int calls = 0;
};

// The factory the host gets instead of the loader's: it answers `result`, completing with an
// environment on success (later, on the main loop) and with nothing otherwise.
inline EnvironmentFactory fake_factory(ComPtr<FakeEnvironment> environment, FactoryRecord& record,
                                       HRESULT result = S_OK) {
  // Takes record by reference, so the record must outlive the factory; the environment is captured
  // by value and stays alive as long as the factory does.
  return [environment, &record, result](
             PCWSTR folder, ICoreWebView2EnvironmentOptions* options,
             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) -> HRESULT {
    ++record.calls;
    record.user_data_folder = folder ? folder : L"";
    if (options) {
      LPWSTR version = nullptr;
      if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&version)) && version)
        record.target_version = version;
      ::CoTaskMemFree(version);
      // Options that lack the fourth interface leave with_schemes null, and then no schemes are
      // recorded.
      ComPtr<ICoreWebView2EnvironmentOptions4> with_schemes;
      options->QueryInterface(IID_ICoreWebView2EnvironmentOptions4,
                              reinterpret_cast<void**>(with_schemes.put()));
      UINT32 count = 0;
      ICoreWebView2CustomSchemeRegistration** list = nullptr;
      if (with_schemes && SUCCEEDED(with_schemes->GetCustomSchemeRegistrations(&count, &list))) {
        for (UINT32 i = 0; i < count; ++i) {
          LPWSTR name = nullptr;
          BOOL secure = FALSE, authority = FALSE;
          list[i]->get_SchemeName(&name);
          list[i]->get_TreatAsSecure(&secure);
          list[i]->get_HasAuthorityComponent(&authority);
          UINT32 origin_count = 0;
          LPWSTR* origins = nullptr;
          list[i]->GetAllowedOrigins(&origin_count, &origins);
          // One line for each registration: the name, then " secure" and " authority" when they
          // are set, then its origins separated by spaces, e.g. "name secure o1 o2".
          std::wstring text = std::wstring(name ? name : L"") + (secure ? L" secure" : L"") +
                              (authority ? L" authority" : L"");
          for (UINT32 o = 0; o < origin_count; ++o) {
            text += L" " + std::wstring(origins[o]);
            ::CoTaskMemFree(origins[o]);
          }
          ::CoTaskMemFree(origins);
          ::CoTaskMemFree(name);
          // Releases the reference the list held for this registration; the array itself is freed
          // after the loop.
          list[i]->Release();
          record.schemes.push_back(text);
        }
        ::CoTaskMemFree(list);
      }
    }
    // The options are recorded before the result is checked, so a failing factory still keeps what
    // the host asked for; on failure no completion is posted.
    if (FAILED(result)) return result;
    // On success the completion always reports S_OK, with the environment the factory was given.
    shell::post_to_main(
        [environment, handler = keep(completed)] { handler->Invoke(S_OK, environment.get()); });
    return S_OK;
  };
}

}  // namespace nerith::testing::webview2
