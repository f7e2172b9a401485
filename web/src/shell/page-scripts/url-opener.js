// @ts-check
// URL opener: a primary-button click on a link that opens a new window ("_blank", or Ctrl/Shift
// held) with an http, https, mailto or tel address goes to the opener, unless the page handled it.
(function () {
  /**
   * @param {string} cmd
   * @param {Record<string, unknown>} args
   * @returns {Promise<unknown>}
   */
  function post(cmd, args) {
    return /** @type {any} */ (window).webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var link = /** @type {HTMLAnchorElement | undefined} */ (
      e.composedPath().find(function (node) {
        return node instanceof HTMLAnchorElement;
      })
    );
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
