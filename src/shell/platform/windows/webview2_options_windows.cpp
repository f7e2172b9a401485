/*
 * Implements the WebView2 environment options and custom scheme registrations as plain COM objects
 * that hold their values and hand them out by the SDK's memory rules. make_environment_options
 * builds one EnvironmentOptions that holds a CustomScheme per registration. Getters return
 * CoTaskMemAlloc copies that the caller frees, and setters copy what they are given. The target
 * version starts at kWebView2TargetVersion, and the other options start empty or FALSE.
 */
#include <cwchar>

#include "shell/platform/windows/com_object.h"
#include "shell/platform/windows/webview2_options.h"
#include "webview2_target_version.h"

namespace nerith::shell::windows_platform {
namespace {

// A copy the caller frees with CoTaskMemFree, as the SDK's getters hand out strings.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // The count includes the terminating null: for "abc" this allocates 4 wide characters and copies
  // 4, so the caller gets a terminated string.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::wmemcpy(*out, text.c_str(), text.size() + 1);
  return S_OK;
}

HRESULT copy_in(LPCWSTR text, std::wstring& to) {
  // A null string is stored as empty, so a later getter hands out an empty string rather than
  // null.
  to = text ? text : L"";
  return S_OK;
}

class CustomScheme final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit CustomScheme(SchemeRegistration r) : r_(std::move(r)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    return copy_out(r_.scheme, name);
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = r_.treat_as_secure;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
    r_.treat_as_secure = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    // Both outputs are zeroed before anything else, so an empty list reads as count 0 and a null
    // array.
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    if (r_.allowed_origins.empty()) return S_OK;
    // The array and each string in it are separate CoTaskMemAlloc blocks, so the caller frees
    // every string and then the array.
    auto* list = static_cast<LPWSTR*>(::CoTaskMemAlloc(r_.allowed_origins.size() * sizeof(LPWSTR)));
    if (!list) return E_OUTOFMEMORY;
    for (size_t i = 0; i < r_.allowed_origins.size(); ++i) {
      // If one copy fails after others succeeded, the earlier copies and the array are freed, and
      // count and origins stay 0 and null. A failure leaves nothing for the caller to free.
      if (FAILED(copy_out(r_.allowed_origins[i], &list[i]))) {
        for (size_t j = 0; j < i; ++j) ::CoTaskMemFree(list[j]);
        ::CoTaskMemFree(list);
        return E_OUTOFMEMORY;
      }
    }
    *count = static_cast<UINT32>(r_.allowed_origins.size());
    *origins = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
    if (count && !origins) return E_POINTER;
    // Each LPCWSTR becomes a std::wstring as it is copied. With count zero the range is empty and
    // the list is simply cleared.
    r_.allowed_origins.assign(origins, origins + count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = r_.has_authority;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override {
    r_.has_authority = value;
    return S_OK;
  }

 private:
  SchemeRegistration r_;
};

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  explicit EnvironmentOptions(const std::vector<SchemeRegistration>& schemes) {
    for (const auto& scheme : schemes)
      schemes_.push_back(ComPtr<ICoreWebView2CustomSchemeRegistration>::share(
          make_com<CustomScheme>(scheme).get()));
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return copy_in(value, arguments_);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    return copy_in(value, language_);
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return copy_in(value, target_version_);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    *count = 0;
    *registrations = nullptr;
    // As in GetAllowedOrigins, an empty list answers S_OK with count 0 and a null array, without
    // allocating.
    if (schemes_.empty()) return S_OK;
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        ::CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!list) return E_OUTOFMEMORY;
    for (size_t i = 0; i < schemes_.size(); ++i) {
      // Each pointer handed out gets its own AddRef, because the caller releases the entries it
      // receives while the vector keeps its own references.
      list[i] = schemes_[i].get();
      list[i]->AddRef();
    }
    *count = static_cast<UINT32>(schemes_.size());
    *registrations = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override {
    if (count && !registrations) return E_POINTER;
    // This replaces the whole list rather than appending to it: registrations set earlier,
    // including those from the constructor, are dropped.
    schemes_.clear();
    for (UINT32 i = 0; i < count; ++i)
      schemes_.push_back(ComPtr<ICoreWebView2CustomSchemeRegistration>::share(registrations[i]));
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  // Starts at kWebView2TargetVersion. A put replaces it, and a null put empties it.
  std::wstring target_version_ = kWebView2TargetVersion;
  BOOL single_sign_on_ = FALSE;
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<SchemeRegistration>& schemes) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::share(
      make_com<EnvironmentOptions>(schemes).get());
}

}  // namespace nerith::shell::windows_platform
