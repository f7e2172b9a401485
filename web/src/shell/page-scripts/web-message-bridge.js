// @ts-check
// The page's calling interface on a web view that carries only messages (WebView2): it gives the
// page window.webkit.messageHandlers.nerith.postMessage(text) as WebKitGTK does, a promise per
// call that the native reply with the same id settles, a rejection as an Error whose message is
// the native error text; and it hands the native side's events to window.__nerithEmit. Dragged
// files are reported to the native side, which sends the page its file-drop events.
// Messages to native: "<id> <call JSON>", and "file-drop <JSON>" for a drag's phase, the drop
// carrying the dropped files. From native: {id, ok} or {id, error}, and {event, payload}.
(function () {
  /** @type {any} */
  var host = window;
  var webview = host.chrome && host.chrome.webview;
  if (!webview || host.webkit) return;
  /** @type {Map<number, { resolve: (value: unknown) => void, reject: (error: Error) => void }>} */
  var pending = new Map();
  var nextId = 0;

  var handler = Object.freeze({
    /** @param {unknown} text */
    postMessage: function (text) {
      if (typeof text !== 'string') return Promise.reject(new Error('invalid IPC message: expected JSON text'));
      var id = ++nextId;
      return new Promise(function (resolve, reject) {
        pending.set(id, { resolve: resolve, reject: reject });
        webview.postMessage(id + ' ' + text);
      });
    },
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ nerith: handler }) }),
  });

  webview.addEventListener('message', function (/** @type {{ data: any }} */ e) {
    var message = e.data;
    if (!message || typeof message !== 'object') return;
    if (typeof message.id === 'number') {
      var call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if ('error' in message) call.reject(new Error(String(message.error)));
      else call.resolve(message.ok);
    } else if (typeof message.event === 'string' && host.__nerithEmit) {
      host.__nerithEmit(message.event, message.payload);
    }
  });

  // A drag enters and leaves every element it passes; the window is left when the count of
  // entered elements is back at zero.
  var depth = 0;
  /** @param {DragEvent} e */
  function carriesFiles(e) {
    var types = e.dataTransfer ? Array.from(e.dataTransfer.types) : [];
    return types.indexOf('Files') >= 0;
  }
  /**
   * @param {string} type
   * @param {DragEvent} e
   * @param {unknown[]} [files]
   */
  function report(type, e, files) {
    var text = 'file-drop ' + JSON.stringify({ type: type, x: e.clientX, y: e.clientY });
    if (files) webview.postMessageWithAdditionalObjects(text, files);
    else webview.postMessage(text);
  }
  window.addEventListener(
    'dragenter',
    function (e) {
      if (!carriesFiles(e)) return;
      depth++;
      e.preventDefault();
      report('over', e);
    },
    true,
  );
  window.addEventListener(
    'dragover',
    function (e) {
      if (!carriesFiles(e)) return;
      // Without this the web view would open the file itself.
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      report('over', e);
    },
    true,
  );
  window.addEventListener(
    'dragleave',
    function (e) {
      if (!carriesFiles(e) || depth === 0) return;
      if (--depth === 0) report('leave', e);
    },
    true,
  );
  window.addEventListener(
    'drop',
    function (e) {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.stopPropagation();
      depth = 0;
      report('drop', e, e.dataTransfer ? Array.from(e.dataTransfer.files) : []);
    },
    true,
  );
})();
