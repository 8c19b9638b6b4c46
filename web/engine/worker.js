// The worker's message loop: one MakroSession, requests answered one at a
// time, in order (see API.md). Follows the module and session.js in the
// same script.
"use strict";

(function () {
  // Progress goes out at most this often, so that a table of many macros
  // does not flood the page.
  const kProgressMs = 50;
  let session = null;
  const waiting = [];

  function send(message) {
    const transfer = [];
    if (message.bytes) transfer.push(message.bytes.buffer);
    self.postMessage(message, transfer);
  }

  function answer(request) {
    const { id, type } = request;
    let lastProgress = -Infinity;
    switch (type) {
      case "load":
        return session.load(request.bytes);
      case "inputChanged":
        return session.inputChanged();
      case "collect":
        return session.collect(request.inputText);
      case "expand":
        session.onProgress = (passesDone, passCount) => {
          const now = Date.now();
          if (now - lastProgress < kProgressMs) return;
          lastProgress = now;
          self.postMessage({ id, type: "progress", passesDone, passCount });
        };
        try {
          return session.expand();
        } finally {
          session.onProgress = null;
        }
      case "skeleton":
        return session.skeleton(request.inputText);
      case "output":
        return session.output();
      case "encode":
        return session.encode(request.text);
      case "decode":
        return session.decode(request.bytes);
      case "restore":
        return session.restore(request);
      default:
        throw new Error("unknown request: " + type);
    }
  }

  function handle(request) {
    let reply;
    try {
      reply = answer(request);
    } catch (error) {
      // Only a fault of the page's or of this script comes here; the
      // engine's own failures are outcomes.
      reply = { outcome: "failed", message: String(error && error.stack || error) };
    }
    send(Object.assign({ id: request.id, type: "reply" }, reply));
  }

  self.onmessage = (event) => {
    if (session) handle(event.data);
    else waiting.push(event.data);
  };

  createMakrofeldEngine().then((module) => {
    session = new MakroSession(module);
    send(Object.assign({ type: "ready" }, session.ready()));
    while (waiting.length > 0) handle(waiting.shift());
  });
})();
