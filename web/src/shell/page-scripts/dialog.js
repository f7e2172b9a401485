// @ts-check
// Dialog facility: alert shows a native message box and returns at once; confirm asks the dialog
// facility, which the page is not granted, so its promise is rejected.
(function () {
  /**
   * @param {string} cmd
   * @param {Record<string, unknown>} args
   * @returns {Promise<unknown>}
   */
  function post(cmd, args) {
    return /** @type {any} */ (window).webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd: cmd, args: args }));
  }
  /** @param {unknown} message */
  function text(message) {
    return message === undefined ? '' : String(message);
  }
  window.alert = function (message) {
    post('dialog|message', { message: text(message) }).catch(function () {});
  };
  /** @type {any} */ (window).confirm = async function (/** @type {unknown} */ message) {
    return post('dialog|confirm', { message: text(message) });
  };
})();
