// The page's side of the engine worker (see API.md): requests as promises,
// the last state kept from the replies, and cancel as a fresh worker that is
// given that state back.
"use strict";

function startWorkerFromSource(source) {
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  const worker = new Worker(url);
  // The worker has read its script once it answers; the blob is no longer
  // needed then.
  worker.addEventListener("message", () => URL.revokeObjectURL(url), { once: true });
  return worker;
}

// A copy of `bytes` (an ArrayBuffer or a typed array) to hand to the worker,
// so that the caller's own stay as they are.
function bytesToSend(bytes) {
  return bytes instanceof ArrayBuffer ? new Uint8Array(bytes.slice(0)) : new Uint8Array(bytes);
}

class MakroEngineClient {
  // `workerSource`: the text of makrofeld_worker.js. `createWorker(source)`
  // starts a worker from it (a blob worker unless given).
  constructor(workerSource, createWorker = startWorkerFromSource) {
    this.source = workerSource;
    this.createWorker = createWorker;
    this.nextId = 1;
    this.pending = new Map();
    // What a restore needs: the grid, the output and the two states, as the
    // replies left them.
    this.state = null;
    this.ready = this.start().then((reply) => {
      this.keep(reply);
      this.cp1250 = reply.cp1250;
      this.maxTextBytes = reply.maxTextBytes;
      return reply;
    });
    // Requests go out in order, each once the one before is answered, so
    // that a request made during a cancel waits for the restore.
    this.queue = this.ready;
  }

  // Starts a worker; resolves with its ready message.
  start() {
    this.worker = this.createWorker(this.source);
    return new Promise((resolve, reject) => {
      this.worker.onmessage = (event) => {
        const message = event.data;
        if (message.type === "ready") {
          this.worker.onmessage = (e) => this.receive(e.data);
          resolve(message);
        }
      };
      this.worker.onerror = (event) => {
        reject(new Error(event.message || "the engine worker did not start"));
      };
    });
  }

  keep(reply) {
    if (!this.state) this.state = { rows: [], macroCount: 0, outputText: "" };
    if (reply.rows) {
      this.state.rows = reply.rows;
      this.state.macroCount = reply.macroCount;
    }
    if (typeof reply.outputText === "string") this.state.outputText = reply.outputText;
    if (typeof reply.canExpand === "boolean") {
      this.state.canExpand = reply.canExpand;
      this.state.canSave = reply.canSave;
    }
  }

  receive(message) {
    const entry = this.pending.get(message.id);
    if (!entry) return;
    if (message.type === "progress") {
      if (entry.onProgress)
        entry.onProgress({ passesDone: message.passesDone, passCount: message.passCount });
      return;
    }
    this.pending.delete(message.id);
    if (message.outcome === "failed") {
      entry.reject(new Error(message.message));
      return;
    }
    this.keep(message);
    entry.resolve(message);
  }

  // Sends one request once the ones before it are answered.
  request(type, fields = {}, onProgress = null, transfer = []) {
    const result = this.queue.then(
      () =>
        new Promise((resolve, reject) => {
          const id = this.nextId++;
          this.pending.set(id, { type, resolve, reject, onProgress });
          this.worker.postMessage(Object.assign({ id, type }, fields), transfer);
        }),
    );
    this.queue = result.catch(() => {});
    return result;
  }

  load(bytes) {
    const copy = bytesToSend(bytes);
    return this.request("load", { bytes: copy.buffer }, null, [copy.buffer]);
  }

  inputChanged() {
    return this.request("inputChanged");
  }

  collect(inputText) {
    return this.request("collect", { inputText });
  }

  expand({ onProgress = null } = {}) {
    return this.request("expand", {}, onProgress);
  }

  skeleton(inputText) {
    return this.request("skeleton", { inputText });
  }

  output() {
    return this.request("output");
  }

  encode(text) {
    return this.request("encode", { text });
  }

  decode(bytes) {
    const copy = bytesToSend(bytes);
    return this.request("decode", { bytes: copy.buffer }, null, [copy.buffer]);
  }

  // Stops a running expansion: the worker is ended, a new one started and
  // given the state from before the expansion, which an expansion that does
  // not finish leaves unchanged. The expansion's promise resolves with
  // "cancelled" and that state; the promise of cancel() once the new worker
  // has it. Without an expansion under way nothing happens.
  cancel() {
    const running = [...this.pending].find(([, entry]) => entry.type === "expand");
    if (!running) return Promise.resolve(false);
    const [id, expansion] = running;
    this.worker.terminate();
    // Every request still waiting was sent to the ended worker; only the
    // expansion can be under way, for requests go out one at a time.
    this.pending.delete(id);
    const before = Object.assign({}, this.state);
    const restored = this.start().then(
      () =>
        new Promise((resolve, reject) => {
          const restoreId = this.nextId++;
          this.pending.set(restoreId, { type: "restore", resolve, reject, onProgress: null });
          this.worker.postMessage({
            id: restoreId,
            type: "restore",
            rows: before.rows,
            macroCount: before.macroCount,
            outputText: before.outputText,
            canExpand: before.canExpand,
            canSave: before.canSave,
          });
        }),
    );
    this.queue = restored.catch(() => {});
    expansion.resolve(
      Object.assign({ id, type: "reply", outcome: "cancelled" }, {
        canExpand: before.canExpand,
        canSave: before.canSave,
      }),
    );
    return restored.then(() => true);
  }

  // Ends the worker for good.
  close() {
    this.worker.terminate();
  }
}
