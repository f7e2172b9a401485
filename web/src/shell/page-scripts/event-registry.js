// @ts-check
// The page's event registry. Native code delivers an event by calling
// window.__nerithEmit(name, payload) in the page; the page's shell interface adds handlers to
// window.__nerithEvents once the native side has accepted the listener.
// The native side replaces the quoted placeholder of windowLabel, quotes included, by the
// window's label as a JSON string.
(function () {
  if (window.__nerithEvents) return;
  /** @type {Map<number, { event: string, handler: (event: { event: string, id: number, payload: unknown }) => void }>} */
  var listeners = new Map();
  var ownIds = 0;
  var registry = Object.freeze({
    windowLabel: '__WINDOW_LABEL__',
    // add(id, event, handler): under the id the native side gave the listener (the page's shell
    // interface). add(event, handler): under an id of the registry's own, returned; those are
    // negative, so they never meet the native side's.
    /**
     * @param {any} a
     * @param {any} b
     * @param {any} [c]
     */
    add: function (a, b, c) {
      var own = typeof a !== 'number';
      var id = own ? --ownIds : a;
      listeners.set(id, own ? { event: a, handler: b } : { event: b, handler: c });
      return id;
    },
    /** @param {number} id */
    remove: function (id) {
      listeners.delete(id);
    },
  });
  /**
   * @param {string} event
   * @param {unknown} payload
   */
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
