// Loads the page's engine for the tests under node: the module as built,
// with session.js and the code page around it, as the worker has them.
"use strict";

const fs = require("fs");
const path = require("path");
const { Worker } = require("worker_threads");

const engineDir = process.env.MAKRO_WEB_ENGINE_DIR;
const engineSrc = process.env.MAKRO_WEB_ENGINE_SRC;
if (!engineDir || !engineSrc) throw new Error("MAKRO_WEB_ENGINE_DIR and MAKRO_WEB_ENGINE_SRC are needed");

const scripts = new Function(
  fs.readFileSync(path.join(engineSrc, "cp1250_codec.js"), "utf8") +
    "\n" +
    fs.readFileSync(path.join(engineSrc, "session.js"), "utf8") +
    "\nreturn { MakroSession, makeCodec };",
)();

// A MakroSession over a fresh instance of `moduleName` (makrofeld_engine or
// makrofeld_engine_small); each call gives a session of its own.
async function openSession(moduleName = "makrofeld_engine") {
  const file = path.join(engineDir, moduleName + ".js");
  delete require.cache[require.resolve(file)];
  const createEngine = require(file);
  return new scripts.MakroSession(await createEngine());
}

// The worker script as the page gets it.
function workerSource() {
  return fs.readFileSync(path.join(engineDir, "makrofeld_worker.js"), "utf8");
}

// Starts `source` in a node worker thread that looks to it like a browser's
// Web Worker, and gives the page's side the Web Worker calls the client uses.
function startNodeWorker(source) {
  const shim = [
    'const { parentPort } = require("worker_threads");',
    "globalThis.self = globalThis;",
    'if (typeof __dirname === "undefined") globalThis.__dirname = ".";',
    "self.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);",
    'parentPort.on("message", (data) => self.onmessage({ data }));',
    "",
  ].join("\n");
  const thread = new Worker(shim + source, { eval: true });
  const worker = {
    onmessage: null,
    onerror: null,
    terminated: false,
    postMessage: (message, transfer) => thread.postMessage(message, transfer),
    terminate: () => {
      worker.terminated = true;
      thread.terminate();
    },
    addEventListener: (type, listener) => thread.once(type, (data) => listener({ data })),
  };
  thread.on("message", (data) => worker.onmessage && worker.onmessage({ data }));
  thread.on("error", (error) => worker.onerror && worker.onerror(error));
  return worker;
}

module.exports = { openSession, workerSource, startNodeWorker, makeCodec: scripts.makeCodec, engineDir };
