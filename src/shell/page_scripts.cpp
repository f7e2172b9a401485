#include "shell/page_scripts.h"

namespace nerith::shell {

std::vector<std::string> page_scripts(const App&) {
  // Event registry: native calls window.__nerithEmit(name, payload) for every event.
  return {R"JS((() => {
  const listeners = new Map();
  let next = 1;
  Object.defineProperty(window, '__nerithEvents', { value: { listeners, add(name, fn) { const id = next++; listeners.set(id, { name, fn }); return id; }, remove(id) { listeners.delete(id); } } });
  Object.defineProperty(window, '__nerithEmit', { value(name, payload) {
    for (const { name: n, fn } of [...listeners.values()]) if (n === name) { try { fn({ event: name, payload }); } catch (e) { console.error(e); } }
  } });
})();)JS"};
}

}  // namespace nerith::shell
