// @ts-check
// Shell facility: a click on a link whose target is "_blank" and whose address is http, https,
// mailto or tel goes to the shell's open command instead of the web view. A click whose default
// the page already prevented has been handled there; acting on it too would open the link twice.
(function () {
  /**
   * @param {string} cmd
   * @param {Record<string, unknown>} args
   * @returns {Promise<unknown>}
   */
  function post(cmd, args) {
    return /** @type {any} */ (window).webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  /** @param {Element} link */
  function linkAddress(link) {
    var href = /** @type {any} */ (link).href;
    if (typeof href === 'string') return href;
    var raw = href && href.baseVal;
    return raw ? new URL(raw, document.baseURI).href : '';
  }
  /** @param {MouseEvent} e */
  function onClick(e) {
    if (e.defaultPrevented) return;
    var node = /** @type {Node | null} */ (e.target);
    while (node && !(node.nodeType === 1 && node.nodeName.toLowerCase() === 'a')) node = node.parentNode;
    if (!node) return;
    var link = /** @type {Element} */ (node);
    var address = linkAddress(link);
    var target = typeof (/** @type {any} */ (link).target) === 'string' ? /** @type {any} */ (link).target : link.getAttribute('target');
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
