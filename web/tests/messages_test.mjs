// The worker script and the page's client together, the worker in a node
// thread standing in for the browser's: requests and replies, progress, and
// a cancel that ends the worker and restores the state in a new one.
import test from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { workerSource, startNodeWorker, engineDir } = require("./engine_loader.js");
const { kSample, kSampleRest, kSampleExpanded, runawayText, bytesOf } = require("./texts.js");
const { MakroEngineClient, makeCodec } = await import(
  pathToFileURL(path.join(engineDir, "makrofeld_client.mjs")).href
);

function openClient() {
  const started = [];
  const client = new MakroEngineClient(workerSource(), (source) => {
    const worker = startNodeWorker(source);
    started.push(worker);
    return worker;
  });
  return { client, started };
}

test("the sample road through the worker, with the bytes that are saved", async () => {
  const { client } = openClient();
  try {
    const ready = await client.ready;
    assert.equal(ready.rows.length, 10);
    assert.equal(ready.canExpand, false);
    assert.equal(ready.cp1250.length, 256);

    const collected = await client.collect(kSample);
    assert.equal(collected.outputText, kSampleRest);
    assert.deepEqual(collected.rows[1], ["1", "M1", "1", "#P ", "| aaaa #P"]);
    assert.equal(collected.canExpand, true);

    const progress = [];
    const expanded = await client.expand({ onProgress: (p) => progress.push(p) });
    assert.equal(expanded.outcome, "done");
    assert.equal(expanded.outputText, kSampleExpanded);
    assert.equal(expanded.canSave, true);
    assert.deepEqual(progress[0], { passesDone: 0, passCount: 1 });

    const saved = await client.output();
    assert.deepEqual(saved.bytes, bytesOf(kSampleExpanded));
    assert.equal(saved.bytes.length, 34);

    const file = bytesOf("a\nb");
    const loaded = await client.load(file.buffer);
    assert.deepEqual(file, bytesOf("a\nb"), "the caller's bytes stay");
    assert.equal(loaded.inputText, "a\r\nb\r\n");
    assert.equal(loaded.canExpand, false);
    assert.equal(loaded.macroCount, 0);

    const codec = makeCodec(client.cp1250);
    const encoded = await client.encode("\u0150 \u2713");
    assert.deepEqual(encoded.bytes, codec.encode("\u0150 \u2713"));
    assert.deepEqual(encoded.bytes, Uint8Array.from([0xd5, 0x20, 0x3f]));
    assert.equal((await client.decode(encoded.bytes)).text, "\u0150 ?");
  } finally {
    client.close();
  }
});

test("a cancelled expansion ends its worker and the next one goes on from before it", async () => {
  const { client, started } = openClient();
  try {
    await client.ready;
    // Saving on first, so that the restore has both states to bring back.
    await client.collect(kSample);
    await client.expand();
    const collected = await client.collect(runawayText(2, 30));
    assert.equal(collected.macroCount, 30);

    let cancelling = null;
    const progress = [];
    const cancelled = await client.expand({
      onProgress: (p) => {
        progress.push(p);
        if (!cancelling) cancelling = client.cancel();
      },
    });
    assert.equal(cancelled.outcome, "cancelled");
    assert.equal(cancelled.canExpand, true);
    assert.equal(cancelled.canSave, true);
    assert.equal(progress[0].passCount, 30);
    assert.equal(await cancelling, true);
    assert.equal(started.length, 2);
    assert.ok(started[0].terminated);

    // The new worker holds what the old one held before the expansion.
    const saved = await client.output();
    assert.deepEqual(saved.bytes, bytesOf("!!R1!!\r\n"));
    assert.equal(saved.canExpand, true);
    assert.equal(saved.canSave, true, "saving stayed on through the restore");
    const state = await client.inputChanged();
    assert.equal(state.canExpand, false);
    await client.collect(kSample);
    assert.equal((await client.expand()).outputText, kSampleExpanded);
    assert.deepEqual((await client.output()).bytes, bytesOf(kSampleExpanded));
  } finally {
    client.close();
  }
});

test("after a restore the new worker's table is the old one's, rows left over included", async () => {
  const { client } = openClient();
  try {
    await client.ready;
    const collected = await client.collect(runawayText(2, 30));
    // A load puts every macro out of effect but leaves the rows.
    await client.load(bytesOf("!!R1!!\r\n"));
    await client.collect("!!R1!!\r\n");
    const before = client.state;
    assert.equal(before.macroCount, 0);
    assert.equal(before.rows.length, 31);
    // Nothing to cancel: no worker is ended.
    assert.equal(await client.cancel(), false);

    // A runaway of its own to cancel, then compare the grids.
    await client.collect(runawayText(2, 30));
    const during = client.expand({ onProgress: () => client.cancel() });
    assert.equal((await during).outcome, "cancelled");
    const after = await client.inputChanged();
    assert.equal(after.outcome, "done");
    assert.deepEqual(client.state.rows, collected.rows);
  } finally {
    client.close();
  }
});

test("requests made during a cancel wait for the restore", async () => {
  const { client } = openClient();
  try {
    await client.ready;
    await client.collect(runawayText(2, 30));
    let queued = null;
    const expansion = client.expand({
      onProgress: () => {
        if (queued) return;
        client.cancel();
        queued = client.collect(kSample);
      },
    });
    assert.equal((await expansion).outcome, "cancelled");
    const collected = await queued;
    assert.equal(collected.outputText, kSampleRest);
    assert.equal(collected.macroCount, 1);
  } finally {
    client.close();
  }
});
