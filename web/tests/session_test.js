// The page's working session in WebAssembly under node: the window's road,
// the bytes of loads and saves, the code page, the skeleton, the size bound,
// memory that runs out, and a restore.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");

const { openSession, makeCodec } = require("./engine_loader.js");
const {
  kSample,
  kSampleRest,
  kSampleExpanded,
  kSkeleton,
  runawayText,
  bytesOf,
} = require("./texts.js");

const kInitialRows = [
  ["", "Név", "ParDb", "Parméterek", "Törzs"],
  ...Array.from({ length: 9 }, (_, i) => [String(i + 1), "", "", "", ""]),
];

test("the sample road: states, grid and the 34 saved bytes", async () => {
  const session = await openSession();
  const ready = session.ready();
  assert.deepEqual(ready.rows, kInitialRows);
  assert.equal(ready.macroCount, 0);
  assert.equal(ready.canExpand, false);
  assert.equal(ready.canSave, false);
  assert.equal(ready.maxTextBytes, 256 * 1024 * 1024);

  const collected = session.collect(kSample);
  assert.equal(collected.outcome, "done");
  assert.equal(collected.outputText, kSampleRest);
  assert.deepEqual(collected.rows, [kInitialRows[0], ["1", "M1", "1", "#P ", "| aaaa #P"]]);
  assert.equal(collected.macroCount, 1);
  assert.equal(collected.canExpand, true);
  assert.equal(collected.canSave, false);

  const expanded = session.expand();
  assert.equal(expanded.outcome, "done");
  assert.equal(expanded.outputText, kSampleExpanded);
  assert.equal(expanded.canExpand, true);
  assert.equal(expanded.canSave, true);

  const saved = session.output();
  assert.equal(saved.bytes.length, 34);
  assert.deepEqual(saved.bytes, bytesOf(kSampleExpanded));

  // Collecting again leaves saving on; an edit takes both later steps away.
  assert.equal(session.collect(kSample).canSave, true);
  const changed = session.inputChanged();
  assert.equal(changed.canExpand, false);
  assert.equal(changed.canSave, false);
});

test("a file of all 256 byte values loads by the line rule and saves back", async () => {
  const session = await openSession();
  const file = Uint8Array.from({ length: 256 }, (_, b) => b);
  // LF (10) and the lone CR (13) end lines; the last line gets its CR LF.
  const shaped = Uint8Array.from([
    ...file.subarray(0, 10), 13, 10,
    11, 12, 13, 10,
    ...file.subarray(14), 13, 10,
  ]);
  const loaded = session.load(file);
  assert.equal(loaded.outcome, "done");
  assert.deepEqual(session.encode(loaded.inputText).bytes, shaped);
  // Every byte is a character of its own: 0x81 is U+0081, 0xA0 the no-break
  // space, 0x8A the letter Š.
  assert.equal(loaded.inputText.charCodeAt(0x81 + 2), 0x81);
  assert.equal(loaded.inputText.charCodeAt(0xa0 + 2), 0xa0);
  assert.equal(loaded.inputText.charCodeAt(0x8a + 2), 0x160);

  session.collect(loaded.inputText);
  session.expand();
  assert.deepEqual(session.output().bytes, shaped);
});

test("loads cut lines at CR LF, lone CR and lone LF, and put the macros out of effect", async () => {
  const session = await openSession();
  session.collect(kSample);
  const cases = [
    ["a\nb", "a\r\nb\r\n"],
    ["x\ry\r\n", "x\r\ny\r\n"],
    ["", ""],
    ["\r\n\r\n", "\r\n\r\n"],
  ];
  for (const [file, input] of cases) {
    const loaded = session.load(bytesOf(file));
    assert.equal(loaded.inputText, input, JSON.stringify(file));
    assert.equal(loaded.macroCount, 0);
    assert.equal(loaded.rows.length, 2, "the rows stay");
    assert.equal(loaded.canExpand, false);
    assert.equal(loaded.canSave, false);
  }
  // The output stays as it was.
  assert.deepEqual(session.output().bytes, bytesOf(kSampleRest));
});

test("a file past the bound is refused and changes nothing", async () => {
  const session = await openSession();
  session.collect(kSample);
  const refused = session.load(new Uint8Array(256 * 1024 * 1024 + 1));
  assert.equal(refused.outcome, "tooLarge");
  assert.equal(refused.canExpand, true);
  assert.equal(session.table().macroCount, 1);
});

test("characters outside the code page become one ? each", async () => {
  const session = await openSession();
  session.collect("a\u20acb\u2713c\u{1F600}d\u00a0\u0151");
  assert.deepEqual(
    session.output().bytes,
    Uint8Array.from([0x61, 0x80, 0x62, 0x3f, 0x63, 0x3f, 0x64, 0xa0, 0xf5, 13, 10]),
  );
});

test("the page's own code page agrees with the engine's on every UTF-16 unit", async () => {
  const session = await openSession();
  const codec = makeCodec(session.ready().cp1250);
  // Each unit alone between two letters, so that a lone surrogate meets a
  // letter after it, and one real pair at the end.
  let text = "";
  for (let unit = 0; unit < 0x10000; ++unit) text += "a" + String.fromCharCode(unit);
  text += "\ud83d\ude00";
  const bytes = session.encode(text).bytes;
  assert.equal(bytes.length, 2 * 0x10000 + 1);
  assert.deepEqual(codec.encode(text), bytes);
  let mapped = 0;
  for (let unit = 0; unit < 0x10000; ++unit) {
    const fits = codec.fits(String.fromCharCode(unit));
    assert.equal(fits, bytes[2 * unit + 1] !== 0x3f || unit === 0x3f, `unit ${unit}`);
    if (fits) ++mapped;
  }
  assert.equal(mapped, 256);
  const all = Uint8Array.from({ length: 256 }, (_, b) => b);
  assert.deepEqual(codec.encode(codec.decode(all)), all);
  assert.equal(session.decode(all).text, codec.decode(all));
});

test("the skeleton goes before the input, which the line rule then shapes", async () => {
  const session = await openSession();
  session.collect(kSample);
  session.expand();
  const cases = [
    [kSample, kSkeleton + kSample],
    ["", kSkeleton],
    ["a\r\nb", kSkeleton + "a\r\nb\r\n"],
    ["x\ny", kSkeleton + "x\r\ny\r\n"],
  ];
  for (const [input, result] of cases) {
    const reply = session.skeleton(input);
    assert.equal(reply.inputText, result, JSON.stringify(input));
    assert.equal(reply.canExpand, false);
    assert.equal(reply.canSave, false);
  }
});

test("an expansion past 256 MiB stops and leaves output and states", async () => {
  const session = await openSession();
  session.collect(kSample);
  session.expand();
  const collected = session.collect(runawayText());
  assert.equal(collected.macroCount, 4);
  const passes = [];
  session.onProgress = (done, count) => passes.push([done, count]);
  const stopped = session.expand();
  session.onProgress = null;
  assert.equal(stopped.outcome, "tooLarge");
  assert.equal(stopped.outputText, undefined);
  assert.equal(stopped.canExpand, true);
  assert.equal(stopped.canSave, true);
  assert.deepEqual(session.output().bytes, bytesOf("!!R1!!\r\n"));
  // Stopped part way: passes began, but not the last.
  assert.ok(passes.length > 0);
  assert.ok(passes.every(([, count]) => count === 4));
  const last = Math.max(...passes.map(([done]) => done));
  assert.equal(last, 2, "the third pass is the one that stops");
});

test("a text that doubles at every pass meets the bound before the memory's end", async () => {
  // Its calls and pieces take close to 2 GiB of the module's memory by the
  // time the text would pass 256 MiB: the stop must be the bound's, as in
  // the window, not the memory's end.
  const session = await openSession();
  session.collect(runawayText(2, 30));
  const stopped = session.expand();
  assert.equal(stopped.outcome, "tooLarge");
  assert.equal(stopped.canExpand, true);
  assert.deepEqual(session.output().bytes, bytesOf("!!R1!!\r\n"));
  const file = Uint8Array.from({ length: 1 << 20 }, (_, i) => 0x41 + (i % 26));
  const loaded = session.load(file);
  assert.equal(loaded.outcome, "done");
  assert.deepEqual(session.encode(loaded.inputText).bytes.subarray(0, file.length), file);
  session.collect(kSample);
  assert.equal(session.expand().outputText, kSampleExpanded);
  assert.deepEqual(session.output().bytes, bytesOf(kSampleExpanded));
});

test("memory that runs out is an outcome, and the session goes on", async () => {
  // A module of 64 MiB at most, so that the runaway text exhausts it long
  // before the bound.
  const session = await openSession("makrofeld_engine_small");
  session.collect(runawayText());
  const outOfMemory = session.expand();
  assert.equal(outOfMemory.outcome, "outOfMemory");
  assert.equal(outOfMemory.canExpand, true);
  assert.equal(outOfMemory.canSave, false);
  assert.equal(outOfMemory.macroCount, 4);
  assert.deepEqual(session.output().bytes, bytesOf("!!R1!!\r\n"));

  // A load that does not fit.
  const big = session.load(new Uint8Array(100 * 1024 * 1024));
  assert.equal(big.outcome, "outOfMemory");

  const collected = session.collect(kSample);
  assert.equal(collected.outcome, "done");
  assert.equal(session.expand().outputText, kSampleExpanded);
  assert.deepEqual(session.output().bytes, bytesOf(kSampleExpanded));
});

test("a restore gives a fresh session the table, output and states of another", async () => {
  const text =
    "!!DEF!! A #x #y\r\n<#x|#y>\r\n!!ENDDEF!!\r\n" +
    "!!DEF!! B\r\n[!!A!! 1 2]\r\n!!ENDDEF!!\r\n" +
    "!!DEF!! A #z\r\nsecond #z\r\n!!ENDDEF!!\r\n" +
    "a !!A!! p q !!B!! end \u0151\r\n";
  const cases = [
    // Expanded: macros in effect, saving on.
    (s) => {
      s.collect(text);
      s.expand();
    },
    // Loaded after a collection: rows left over above a macro count of 0.
    (s) => {
      s.collect(text);
      s.load(bytesOf("x"));
    },
    // Collected, then expanded with nothing in the text to expand.
    (s) => {
      s.collect("plain\r\n");
    },
  ];
  for (const walk of cases) {
    const first = await openSession();
    walk(first);
    const table = first.table();
    const state = Object.assign(
      { outputText: first.codec.decode(first.output().bytes) },
      table,
      first.states(),
    );
    const second = await openSession();
    const restored = second.restore(state);
    assert.equal(restored.outcome, "done");
    assert.deepEqual(second.table(), table);
    assert.deepEqual(second.states(), first.states());
    assert.deepEqual(second.output().bytes, first.output().bytes);
    if (first.states().canExpand) {
      const again = first.expand();
      assert.deepEqual(second.expand(), again);
      assert.deepEqual(second.output().bytes, first.output().bytes);
    }
  }
});

test("the code page decodes by the table where the browser's decoder is missing or differs", async () => {
  const session = await openSession();
  const table = session.ready().cp1250;
  const reference = makeCodec(table);
  const bytes = Uint8Array.from({ length: 3 << 20 }, (_, i) => (i * 131 + (i >> 9)) & 0xff);
  const Original = globalThis.TextDecoder;
  const decoders = {
    missing: class extends Original {
      constructor(label, options) {
        if (label === "windows-1250") throw new RangeError("no such decoder");
        super(label, options);
      }
    },
    // One that reads 0x81 as U+FFFD, as a decoder of another table might.
    differing: class extends Original {
      decode(input, options) {
        const text = super.decode(input, options);
        return this.encoding === "windows-1250" ? text.replace(/\u0081/g, "\ufffd") : text;
      }
    },
  };
  for (const [name, Decoder] of Object.entries(decoders)) {
    globalThis.TextDecoder = Decoder;
    let codec;
    try {
      codec = makeCodec(table);
    } finally {
      globalThis.TextDecoder = Original;
    }
    assert.equal(codec.decode(bytes), reference.decode(bytes), name);
    assert.equal(codec.decode(Uint8Array.of(0x81)), "\u0081", name);
    assert.deepEqual(codec.encode(codec.decode(bytes)), bytes, name);
  }
});
