#include "shell/page_scripts.h"

#include <string_view>

#include "shell/json.h"

// Each script is whole and independent: it runs at document start in every page, before the
// page's own code, and reaches native code only through the "nerith" message handler.
namespace nerith::shell {
namespace {

// The page's event registry. Native code delivers an event by calling
// window.__nerithEmit(name, payload) in the page; the page's shell interface adds handlers to
// window.__nerithEvents once the native side has accepted the listener.
// "__WINDOW_LABEL__" is replaced by the window's label as a JSON string.
constexpr std::string_view kEventRegistryScript = R"js((function () {
  if (window.__nerithEvents) return;
  var listeners = new Map();
  var ownIds = 0;
  var registry = Object.freeze({
    windowLabel: __WINDOW_LABEL__,
    // add(id, event, handler): under the id the native side gave the listener (the page's shell
    // interface). add(event, handler): under an id of the registry's own, returned; those are
    // negative, so they never meet the native side's.
    add: function (a, b, c) {
      var own = typeof a !== 'number';
      var id = own ? --ownIds : a;
      listeners.set(id, own ? { event: a, handler: b } : { event: b, handler: c });
      return id;
    },
    remove: function (id) {
      listeners.delete(id);
    },
  });
  function emit(event, payload) {
    // A handler added or removed by another handler takes effect from the next event on.
    Array.from(listeners.entries()).forEach(function (entry) {
      if (entry[1].event !== event) return;
      try {
        entry[1].handler({ event: event, id: entry[0], payload: payload });
      } catch (e) {
        console.error(e);
      }
    });
  }
  Object.defineProperty(window, '__nerithEvents', { value: registry });
  Object.defineProperty(window, '__nerithEmit', { value: emit });
})();
)js";

// Shell facility: a click on a link whose target is "_blank" and whose address is http, https,
// mailto or tel goes to the shell's open command instead of the web view.
constexpr std::string_view kShellOpenScript = R"js((function () {
  function post(cmd, args) {
    return window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  function linkAddress(link) {
    var href = link.href;
    if (typeof href === 'string') return href;
    var raw = href && href.baseVal;
    return raw ? new URL(raw, document.baseURI).href : '';
  }
  function onClick(e) {
    var node = e.target;
    while (node && !(node.nodeType === 1 && node.nodeName.toLowerCase() === 'a')) node = node.parentNode;
    if (!node) return;
    var address = linkAddress(node);
    var target = typeof node.target === 'string' ? node.target : node.getAttribute('target');
    if (address && /^(https?:\/\/|mailto:|tel:)/.test(address) && target === '_blank') {
      post('shell|open', { path: address }).catch(function () {});
      e.preventDefault();
    }
  }
  function attach() {
    document.body.addEventListener('click', onClick);
  }
  if (document.readyState === 'interactive' || document.readyState === 'complete') attach();
  else window.addEventListener('DOMContentLoaded', attach, true);
})();
)js";

// URL opener: a primary-button click on a link that opens a new window ("_blank", or Ctrl/Shift
// held) with an http, https, mailto or tel address goes to the opener, unless the page handled it.
constexpr std::string_view kUrlOpenerScript = R"js((function () {
  function post(cmd, args) {
    return window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var link = e.composedPath().find(function (node) {
      return node instanceof HTMLAnchorElement;
    });
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (err) {
      return;
    }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    e.preventDefault();
    post('opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)js";

// Dialog facility: alert shows a native message box and returns at once; confirm asks the dialog
// facility, which the page is not granted, so its promise is rejected.
constexpr std::string_view kDialogScript = R"js((function () {
  function post(cmd, args) {
    return window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  function text(message) {
    return message === undefined ? '' : String(message);
  }
  window.alert = function (message) {
    post('dialog|message', { message: text(message) }).catch(function () {});
  };
  window.confirm = async function (message) {
    return post('dialog|confirm', { message: text(message) });
  };
})();
)js";

bool has_facility(const App& app, std::string_view name) {
  for (const auto& facility : app.facilities())
    if (facility.name == name) return true;
  return false;
}

std::string with_window_label(std::string_view script, const std::string& label) {
  std::string text(script);
  constexpr std::string_view placeholder = "__WINDOW_LABEL__";
  text.replace(text.find(placeholder), placeholder.size(), Json(label).dump());
  return text;
}

}  // namespace

std::vector<std::string> page_scripts(const App& app) {
  const auto& windows = app.context().config.windows;
  const std::string label = windows.empty() ? "main" : windows.front().label;
  std::vector<std::string> scripts{with_window_label(kEventRegistryScript, label)};
  if (has_facility(app, "shell")) scripts.emplace_back(kShellOpenScript);
  if (has_facility(app, "opener")) scripts.emplace_back(kUrlOpenerScript);
  if (has_facility(app, "dialog")) scripts.emplace_back(kDialogScript);
  return scripts;
}

}  // namespace nerith::shell
