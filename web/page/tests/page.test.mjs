// The page in headless chromium, served on 127.0.0.1 (and opened as a file
// once, in file_url.test.mjs): the sample's road, bytes through loading and
// saving, the button states, the code page, the bound, a cancel, and the
// cancelled load's message.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, writeFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as h from "./harness.mjs";

let server;
let chromium;
let folder;

before(async () => {
  server = await h.serve();
  chromium = await h.startBrowser();
  folder = await mkdtemp(join(tmpdir(), "makrofeld-page-"));
});

after(async () => {
  await chromium?.close();
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

async function open() {
  return h.openPage(chromium.browser, server.url);
}

test("the window at start: caption, texts, focus, grid, buttons, nothing fetched", async () => {
  const { page, requests, errors } = await open();
  assert.equal(await page.title(), "Makrófeldolgozás");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.alloc(0));
  assert.deepEqual(await h.laterButtons(page), { expand: false, save: false });
  const focusedIn = await page.evaluate(() => document.activeElement.closest("#mmBeBox") !== null);
  assert.ok(focusedIn, "the focus is in the input box");
  const rows = await h.gridRows(page);
  assert.deepEqual(rows[0], ["", "Név", "ParDb", "Parméterek", "Törzs"]);
  assert.deepEqual(rows.slice(1, 6).map((r) => r[0]), ["1", "2", "3", "4", "5"]);
  const texts = await page.evaluate(() =>
    Object.fromEntries(["lbCim", "lbNyers", "lbMakrok", "lbKifejtett", "bbVege", "btMakroSema", "btFeldolg1", "btFeldolg2", "btBe", "btKi"].map((id) => [id, document.getElementById(id).textContent])),
  );
  assert.deepEqual(texts, {
    lbCim: "Makrófeldolgozó program",
    lbNyers: "Nyers szöveg:",
    lbMakrok: "Makrók:",
    lbKifejtett: "Kifejtett\u00a0 szöveg:",
    bbVege: "Vége",
    btMakroSema: "Makróséma",
    btFeldolg1: "Makrógyűjtés",
    btFeldolg2: "Makrószűrés",
    btBe: "Fájlból",
    btKi: "Fájlba",
  });
  // Positions and sizes within the client area, as the window's layout.
  const boxes = await page.evaluate(() => {
    const area = document.getElementById("fmMakroFeld").getBoundingClientRect();
    const of = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left - area.left, r.top - area.top, r.width, r.height];
    };
    return { area: [area.width, area.height], mmBe: of("mmBeBox"), mmKi: of("mmKiBox"), sgMakrok: of("sgMakrok"), bbVege: of("bbVege"), btMakroSema: of("btMakroSema"), btFeldolg1: of("btFeldolg1"), btFeldolg2: of("btFeldolg2"), btBe: of("btBe"), btKi: of("btKi"), lbCim: of("lbCim") };
  });
  assert.deepEqual(boxes, {
    area: [590, 520],
    mmBe: [90, 40, 400, 160],
    mmKi: [90, 340, 400, 160],
    sgMakrok: [90, 210, 400, 120],
    bbVege: [515, 470, 65, 30],
    btMakroSema: [515, 40, 65, 30],
    btFeldolg1: [515, 190, 65, 30],
    btFeldolg2: [515, 320, 65, 30],
    btBe: [25, 100, 50, 30],
    btKi: [25, 400, 50, 30],
    lbCim: [0, 0, 590, 27],
  });
  assert.deepEqual(requests, []);
  assert.deepEqual(errors, []);
  await page.close();
});

test("Tab walks the controls in the window's order", async () => {
  const { page } = await open();
  // With both later buttons enabled, every control takes the focus.
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  await page.focus("#mmBe");
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  const order = [];
  for (let i = 0; i < 8; ++i) {
    await page.keyboard.press("Tab");
    order.push(await page.evaluate(() => {
      const a = document.activeElement;
      return a.closest("#mmBeBox") ? "mmBe" : a.closest("#mmKiBox") ? "mmKi" : a.id;
    }));
  }
  assert.deepEqual(order, ["mmKi", "bbVege", "btMakroSema", "btFeldolg1", "btFeldolg2", "btBe", "btKi", "sgMakrok"]);
  // In the grid Tab moves between the cells, as the window's grid does.
  await page.keyboard.press("Tab");
  const current = await page.evaluate(() => ({ focus: document.activeElement.id, cell: window.makrofeld.sgMakrok.current }));
  assert.deepEqual(current, { focus: "sgMakrok", cell: { row: 1, column: 2 } });
  await page.close();
});

test("the sample's road: collect, expand, the grid, the saved 34 bytes", async () => {
  const { page } = await open();
  await h.click(page, "btFeldolg1");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from(".... !!M1!! par !!M1!! p2 \r\n....\r\n", "latin1"));
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: false });
  const rows = await h.gridRows(page);
  assert.equal(rows.length, 2, "the heading row and one macro row");
  assert.deepEqual(rows[1], ["1", "M1", "1", "#P ", "| aaaa #P"]);

  await h.click(page, "btFeldolg2");
  const expanded = Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), expanded);
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: true });

  await h.withoutPickers(page);
  const saved = await h.saveByDownload(page, folder, "minta.ki");
  assert.equal(saved.length, 34);
  assert.deepEqual(saved, expanded);
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: true });
  await page.close();
});

test("a file of all 256 byte values loads and saves back byte for byte", async () => {
  // Every byte value once, CR and LF as the pair the window's line rule
  // keeps, and a final CR LF: the text boxes hold such a file unchanged, so
  // collection (no definitions) and expansion (no calls) hand it on as it
  // is, and the save must write the very bytes that were loaded.
  const values = [];
  for (let b = 0; b < 256; ++b) if (b !== 10 && b !== 13) values.push(b);
  const bytes = Buffer.from([...values.slice(0, 10), 13, 10, ...values.slice(10), 13, 10]);
  assert.equal(new Set(bytes).size, 256);
  const file = join(folder, "bajtok.be");
  await writeFile(file, bytes);
  const { page } = await open();
  await h.withoutPickers(page);
  await h.loadFile(page, file);
  assert.deepEqual(await h.boxBytes(page, "mmBe"), bytes);
  assert.deepEqual(await h.laterButtons(page), { expand: false, save: false });
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), bytes);
  assert.deepEqual(await h.saveByDownload(page, folder, "bajtok.ki"), bytes);
  await page.close();
});

test("the line rule of a load: lone LF, lone CR, an empty file", async () => {
  const cases = [
    { name: "lf.be", bytes: "a\nb", input: "a\r\nb\r\n" },
    { name: "cr.be", bytes: "x\ry\r\n", input: "x\r\ny\r\n" },
    { name: "empty.be", bytes: "", input: "" },
  ];
  const { page } = await open();
  await h.withoutPickers(page);
  for (const c of cases) {
    const file = join(folder, c.name);
    await writeFile(file, Buffer.from(c.bytes, "latin1"));
    await h.loadFile(page, file);
    assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from(c.input, "latin1"), c.name);
  }
  await page.close();
});

test("the button states after each event", async () => {
  const { page } = await open();
  const states = [];
  const note = async (event) => states.push([event, await h.laterButtons(page)]);
  await note("start");
  await h.click(page, "btFeldolg1");
  await note("collect");
  await h.click(page, "btFeldolg2");
  await note("expand");
  await h.click(page, "btFeldolg1");
  await note("collect again");
  await h.click(page, "btFeldolg2");
  await h.click(page, "btFeldolg2");
  await note("expand twice");
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  await page.keyboard.type("x");
  await note("typed");
  await h.click(page, "btFeldolg1");
  await h.click(page, "btMakroSema");
  await note("skeleton");
  // Cancelled load and save dialogs change nothing.
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  await h.withoutPickers(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#btBe")]);
  await chooser.cancel();
  await h.waitForDialog(page, "message");
  await h.answerDialog(page, "OK");
  await note("load cancelled");
  await page.click("#btKi");
  await page.waitForSelector("dialog[open][data-name=fileName]");
  await page.click('dialog[open] button[value="cancel"]');
  await h.waitForDialog(page, "message");
  await h.answerDialog(page, "OK");
  await note("save cancelled");
  assert.deepEqual(states, [
    ["start", { expand: false, save: false }],
    ["collect", { expand: true, save: false }],
    ["expand", { expand: true, save: true }],
    ["collect again", { expand: true, save: true }],
    ["expand twice", { expand: true, save: true }],
    ["typed", { expand: false, save: false }],
    ["skeleton", { expand: false, save: false }],
    ["load cancelled", { expand: true, save: true }],
    ["save cancelled", { expand: true, save: true }],
  ]);
  await page.close();
});

test("Makróséma puts the skeleton before the input and shapes its last line", async () => {
  const { page } = await open();
  await h.pasteInput(page, "abc");
  await h.click(page, "btMakroSema");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from("!!DEF!!\r\n \r\n!!ENDDEF!!\r\nabc\r\n", "latin1"));
  await page.close();
});

test("a typed character outside the code page becomes ?, one inside stays its byte", async () => {
  const { page } = await open();
  await h.pasteInput(page, "");
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  await page.keyboard.type("ő☃€\u00a0ű");
  await page.keyboard.press("Enter");
  await page.keyboard.sendCharacter("😀");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from([0xf5, 0x3f, 0x80, 0xa0, 0xfb, 0x0d, 0x0a, 0x3f]));
  assert.equal(await page.evaluate(() => window.makrofeld.mmBe.text()), "ő?€\u00a0ű\r\n?");
  await h.click(page, "btFeldolg1");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from([0xf5, 0x3f, 0x80, 0xa0, 0xfb, 0x0d, 0x0a, 0x3f, 0x0d, 0x0a]));
  await page.close();
});

test("a pasted lone LF stays a byte of the input and the output box shapes it", async () => {
  const { page } = await open();
  await h.pasteInput(page, "a\nb");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from("a\nb", "latin1"));
  await h.click(page, "btFeldolg1");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from("a\r\nb\r\n", "latin1"));
  await page.close();
});

test("a runaway text stops at the bound with the window's message, and nothing changes", async () => {
  const { page } = await open();
  let input = "";
  for (let i = 0; i < 40; ++i) input += "!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n";
  await h.pasteInput(page, input + "!!R!!\r\n");
  await h.click(page, "btFeldolg1");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from("!!R!!\r\n"));
  await page.click("#btFeldolg2");
  const box = await h.waitForDialog(page, "error");
  assert.deepEqual(box, {
    name: "error",
    caption: "makrofeld",
    text: "A kifejtés leállt: a szöveg nagyobb lett volna 256 MiB-nál.",
    detail: "Valószínűleg egy makró önmagát hívja. A kifejtett szöveg nem változott.",
    buttons: ["OK"],
  });
  await h.answerDialog(page, "OK");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from("!!R!!\r\n"));
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: false });
  // The engine goes on: the sample's road still works.
  await h.pasteInput(page, h.SAMPLE.toString("latin1"));
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1"));
  await page.close();
});

test("a cancelled expansion leaves the output, the grid and the buttons as they were", async () => {
  const { page } = await open();
  let input = "";
  for (let i = 1; i < 5001; ++i) input += "!!DEF!! M\r\n!!M!!\r\n!!ENDDEF!!\r\n";
  input += "!!DEF!! Z\r\nz\r\n!!ENDDEF!!\r\n";
  for (let line = 0; line < 20000; ++line) input += "!!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!! !!M!!\r\n";
  input += "!!Z!!\r\n";
  await h.pasteInput(page, input);
  await h.click(page, "btFeldolg1");
  const collected = await h.boxBytes(page, "mmKi");
  await page.click("#btFeldolg2");
  const progress = await h.waitForDialog(page, "progress");
  assert.equal(progress.caption, "makrofeld");
  assert.match(progress.text, /^A makrók kifejtése folyik\.\nKész menetek: \d+ \/ 5001$/);
  assert.deepEqual(progress.buttons, ["Mégse"]);
  await h.answerDialog(page, "Mégse");
  assert.equal(await h.openDialog(page), null);
  assert.deepEqual(await h.boxBytes(page, "mmKi"), collected);
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: false });
  const rows = await h.gridRows(page);
  assert.deepEqual(rows[1].slice(0, 2), ["1", "M"]);
  await page.close();
});

test("a cancelled load shows the window's message and changes nothing", async () => {
  const { page } = await open();
  await h.withoutPickers(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#btBe")]);
  await chooser.cancel();
  const box = await h.waitForDialog(page, "message");
  assert.deepEqual(box, { name: "message", caption: "makrofeld", text: "A fájlmegnyitás sikertelen.", detail: "", buttons: ["OK"] });
  await h.answerDialog(page, "OK");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  assert.deepEqual(await h.laterButtons(page), { expand: false, save: false });
  await page.close();
});

test("the save picker proposes the loaded name with the .ki type, and the file gets the exact bytes", async () => {
  const { page } = await open();
  await page.evaluate(() => {
    // The browser's pickers stand in for files the page reads and writes.
    window.pickerCalls = [];
    window.written = null;
    const encoder = Uint8Array.from([0x61, 0x0a, 0x62]);
    window.showOpenFilePicker = async (options) => {
      window.pickerCalls.push(["open", JSON.parse(JSON.stringify(options))]);
      return [{ name: "be.be", getFile: async () => new File([encoder], "be.be") }];
    };
    window.showSaveFilePicker = async (options) => {
      window.pickerCalls.push(["save", { ...options, startIn: options.startIn ? options.startIn.name : undefined }]);
      return {
        name: options.suggestedName,
        createWritable: async () => {
          const parts = [];
          return { write: async (bytes) => parts.push(...bytes), close: async () => (window.written = parts) };
        },
      };
    };
  });
  await h.click(page, "btBe");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from("a\r\nb\r\n"));
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  await h.click(page, "btKi");
  const calls = await page.evaluate(() => window.pickerCalls);
  assert.equal(calls[0][0], "open");
  assert.deepEqual(calls[0][1].types[0].accept, { "text/plain": [".be"] });
  assert.equal(calls[0][1].excludeAcceptAllOption, false);
  assert.equal(calls[1][0], "save");
  assert.equal(calls[1][1].suggestedName, "be.be");
  assert.equal(calls[1][1].startIn, "be.be");
  assert.deepEqual(calls[1][1].types[0].accept, { "text/plain": [".ki"] });
  assert.deepEqual(Buffer.from(await page.evaluate(() => window.written)), Buffer.from("a\r\nb\r\n"));
  // A cancelled save picker: the window's message, and the next save
  // proposes no name.
  await page.evaluate(() => {
    const save = window.showSaveFilePicker;
    window.showSaveFilePicker = async (options) => {
      window.showSaveFilePicker = save;
      window.pickerCalls.push(["cancelled", { suggestedName: options.suggestedName }]);
      throw new DOMException("The user aborted a request.", "AbortError");
    };
  });
  await page.click("#btKi");
  const box = await h.waitForDialog(page, "message");
  assert.equal(box.text, "A fájlmegnyitás sikertelen.");
  await h.answerDialog(page, "OK");
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: true });
  await h.click(page, "btKi");
  const later = await page.evaluate(() => window.pickerCalls.slice(2).map(([kind, options]) => [kind, options.suggestedName ?? null]));
  assert.deepEqual(later, [["cancelled", "be.be"], ["save", null]]);
  await page.close();
});

test("the name dialog appends .ki to a name without an extension", async () => {
  const { page } = await open();
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  await h.withoutPickers(page);
  const saved = await h.saveByDownload(page, folder, "probe").catch(() => null);
  assert.equal(saved, null, "no file named without the extension");
  const { readFile } = await import("node:fs/promises");
  assert.deepEqual(await readFile(join(folder, "probe.ki")), Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1"));
  await page.close();
});

test("a file that cannot be read gives the error report; going on keeps everything, ending ends", async () => {
  const { page } = await open();
  await page.evaluate(() => {
    window.showOpenFilePicker = async () => [{ name: "eltunt.be", getFile: async () => { throw new DOMException("gone", "NotFoundError"); } }];
  });
  await page.click("#btBe");
  const report = await h.waitForDialog(page, "report");
  assert.deepEqual(report, {
    name: "report",
    caption: "makrofeld",
    text: "A fájl nem nyitható meg olvasásra:\neltunt.be",
    detail: "Folytatja a program futását, vagy befejezi a programot?",
    buttons: ["Folytatás", "Befejezés"],
  });
  await h.answerDialog(page, "Folytatás");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  await h.click(page, "btFeldolg1");
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: false });
  await page.click("#btBe");
  await h.waitForDialog(page, "report");
  // The end button's letter, underlined: "B&efejezés".
  assert.equal(await page.$eval("dialog[open] .box-buttons button:last-child u", (u) => u.textContent), "e");
  await page.keyboard.press("e");
  await page.waitForSelector("#ended:not([hidden])");
  assert.equal(await page.$eval("#ended p", (p) => p.textContent), "A program befejeződött.");
  assert.equal(await page.$("#fmMakroFeld"), null);
  await Promise.all([page.waitForNavigation(), page.click("#ended button")]);
  await page.waitForSelector("html[data-ready=true]");
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  await page.close();
});

test("Alt with a letter presses its button, but not a disabled one", async () => {
  const { page } = await open();
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  await page.keyboard.down("Alt");
  await page.keyboard.press("s"); // Makró&szűrés: disabled at start
  await page.keyboard.up("Alt");
  await h.idle(page);
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.alloc(0));
  await page.keyboard.down("Alt");
  await page.keyboard.press("g");
  await page.keyboard.up("Alt");
  await h.idle(page);
  assert.deepEqual(await h.laterButtons(page), { expand: true, save: false });
  await page.keyboard.down("Alt");
  await page.keyboard.press("s");
  await page.keyboard.up("Alt");
  await h.idle(page);
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1"));
  // The input box took none of these letters.
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  await page.keyboard.down("Alt");
  await page.keyboard.press("v");
  await page.keyboard.up("Alt");
  await page.waitForSelector("#ended:not([hidden])");
  await page.close();
});

test("memory running out in the engine gives the window's message, and the page goes on", async () => {
  const { page } = await open();
  // The engine answers the next collection as one that ran out of memory
  // after its first macro row, as a collection of a huge text can.
  await page.evaluate(() => {
    const engine = window.makrofeld.engine;
    const collect = engine.collect.bind(engine);
    engine.collect = async (text) => {
      engine.collect = collect;
      const reply = await collect(text);
      return { ...reply, outcome: "outOfMemory", outputText: undefined };
    };
  });
  await page.click("#btFeldolg1");
  const report = await h.waitForDialog(page, "report");
  assert.equal(report.text, "Nincs elég memória a művelethez.");
  assert.deepEqual(report.buttons, ["Folytatás", "Befejezés"]);
  await h.answerDialog(page, "Folytatás");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.alloc(0), "the output box is not filled");
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1"));
  await page.close();
});

test("a file over the bound is not read, and the error report says so", async () => {
  const { page } = await open();
  await page.evaluate(() => {
    window.readCalled = false;
    const file = { size: 256 * 1024 * 1024 + 1, arrayBuffer: async () => ((window.readCalled = true), new ArrayBuffer(0)) };
    window.showOpenFilePicker = async () => [{ name: "nagy.be", getFile: async () => file }];
  });
  await page.click("#btBe");
  const report = await h.waitForDialog(page, "report");
  assert.equal(report.text, "A fájl túl nagy: nagy.be (legfeljebb 256 MiB tölthető be).");
  await h.answerDialog(page, "Folytatás");
  assert.equal(await page.evaluate(() => window.readCalled), false);
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  await page.close();
});

test("rows of an earlier collection stay in the grid but are no longer in effect", async () => {
  const { page } = await open();
  await h.click(page, "btFeldolg1");
  await h.pasteInput(page, "!!M1!! x\r\n");
  await h.click(page, "btFeldolg1");
  const rows = await h.gridRows(page);
  assert.equal(rows.length, 2);
  assert.deepEqual(rows[1], ["1", "M1", "1", "#P ", "| aaaa #P"]);
  await h.click(page, "btFeldolg2");
  assert.deepEqual(await h.boxBytes(page, "mmKi"), Buffer.from("!!M1!! x\r\n"));
  // The grid takes no edit: typing in it changes no cell.
  await page.focus("#sgMakrok");
  await page.keyboard.type("zz");
  assert.deepEqual((await h.gridRows(page))[1], ["1", "M1", "1", "#P ", "| aaaa #P"]);
  await page.close();
});

test("dragging a heading's right edge widens its column, a number's lower edge heightens its row", async () => {
  const { page } = await open();
  const grid = await page.$eval("#sgMakrok", (g) => {
    const r = g.getBoundingClientRect();
    return { left: r.left + g.clientLeft, top: r.top + g.clientTop }; // inside the border
  });
  const geometry = () =>
    page.evaluate(() => {
      const body = document.querySelectorAll("#sgMakrok .grid-body .grid-row");
      const row = (n) => Array.from(body).find((r) => r.firstChild.textContent === String(n));
      return {
        nameWidth: document.querySelector("#sgMakrok .grid-heading").children[1].getBoundingClientRect().width,
        row1Height: row(1).getBoundingClientRect().height,
        row2Top: parseInt(row(2).style.top, 10),
      };
    });
  assert.deepEqual(await geometry(), { nameWidth: 102, row1Height: 20, row2Top: 40 });
  // The name column's right edge is 21 + 102 pixels from the grid's left.
  await page.mouse.move(grid.left + 122, grid.top + 10);
  await page.mouse.down();
  await page.mouse.move(grid.left + 152, grid.top + 10);
  await page.mouse.up();
  // Row 1's lower edge is 40 pixels from the grid's top.
  await page.mouse.move(grid.left + 10, grid.top + 39);
  await page.mouse.down();
  await page.mouse.move(grid.left + 10, grid.top + 59);
  await page.mouse.up();
  assert.deepEqual(await geometry(), { nameWidth: 132, row1Height: 40, row2Top: 60 });
  await page.close();
});

test("a file dropped on the input box loads as a chosen one; two files or a link give a message", async () => {
  const { page } = await open();
  await h.click(page, "btFeldolg1");
  // Drops as a file manager or a browser makes them.
  const drop = (kind) =>
    page.evaluate((kind) => {
      const transfer = new DataTransfer();
      if (kind === "one" || kind === "two") transfer.items.add(new File([Uint8Array.from([0x61, 0x0a, 0x62])], "dobott.be"));
      if (kind === "two") transfer.items.add(new File([Uint8Array.from([0x63])], "masik.be"));
      if (kind === "link") transfer.setData("text/uri-list", "https://example.invalid/a.be");
      const target = document.querySelector("#mmBe .cm-content");
      target.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, kind);
  for (const kind of ["two", "link"]) {
    await drop(kind);
    const box = await h.waitForDialog(page, "message");
    assert.equal(box.text, "Egyszerre egy helyi fájl tölthető be.", kind);
    await h.answerDialog(page, "OK");
    assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE, kind);
    assert.deepEqual(await h.laterButtons(page), { expand: true, save: false }, kind);
  }
  await drop("one");
  await h.idle(page);
  assert.deepEqual(await h.boxBytes(page, "mmBe"), Buffer.from("a\r\nb\r\n"));
  assert.deepEqual(await h.laterButtons(page), { expand: false, save: false });
  // The save dialog proposes the dropped file's name.
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  await h.withoutPickers(page);
  await page.click("#btKi");
  await page.waitForSelector("dialog[open][data-name=fileName]");
  assert.equal(await page.$eval("dialog[open] input", (input) => input.value), "dobott.be");
  await page.close();
});

test("the boxes and the grid are named by their labels; a paste is an undo step of its own", async () => {
  const { page } = await open();
  const names = await page.evaluate(() => [
    document.querySelector("#mmBe .cm-content").getAttribute("aria-label"),
    document.querySelector("#mmKi .cm-content").getAttribute("aria-label"),
    document.querySelector("#sgMakrok").getAttribute("aria-label"),
  ]);
  assert.deepEqual(names, ["Nyers szöveg", "Kifejtett szöveg", "Makrók"]);
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  await page.keyboard.type("x");
  await page.evaluate(() => {
    const view = window.makrofeld.mmBe.view;
    const at = view.state.selection.main.head;
    view.dispatch({ changes: { from: at, insert: "PASTE" }, selection: { anchor: at + 5 }, userEvent: "input.paste" });
  });
  await page.keyboard.type("y");
  assert.equal(await page.evaluate(() => window.makrofeld.mmBe.text().slice(0, 7)), "xPASTEy");
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  assert.equal(await page.evaluate(() => window.makrofeld.mmBe.text().slice(0, 7)), "xPASTE!");
  await page.keyboard.down("Control");
  await page.keyboard.press("z");
  await page.keyboard.up("Control");
  assert.equal(await page.evaluate(() => window.makrofeld.mmBe.text().slice(0, 3)), "x!!");
  await page.close();
});
