// How long the page takes in headless chromium, each figure the median of
// --runs runs (never run by CTest):
//
//   node bench/page_bench.mjs --page PAGE.html --common COMMON20.be [--runs 5]
//
// COMMON20.be is the 8 MiB common text calling 20 macros, as the benchmarks'
// write_text makes it (`write_text common_20_macros 8 FILE`). Measured:
// each button of the sample, from the click to the next painted frame; on
// that text "&Fájlból" (from the picker's answer), "Makró&gyűjtés",
// "Makró&szűrés" and "Fájl&ba" (into memory, as a picker's file); a
// keystroke while that expansion runs, from the key's event to the next
// painted frame; the same bytes as one line loaded, and a keystroke at its
// end; and the start of the page from file:// to the engine's ready and
// the focus in the input box.
import { parseArgs } from "node:util";
import { readFile } from "node:fs/promises";
import { resolve } from "node:path";
import { startBrowser, serve, fileUrl, openPage } from "../tests/harness.mjs";

const { values } = parseArgs({
  options: { page: { type: "string" }, common: { type: "string" }, runs: { type: "string", default: "5" } },
});
if (!values.page || !values.common) {
  console.error("usage: node bench/page_bench.mjs --page PAGE.html --common COMMON20.be [--runs N]");
  process.exit(2);
}
const pagePath = resolve(values.page);
const runs = Number(values.runs);
const common = await readFile(resolve(values.common));
// The same bytes in one line: every CR LF taken out.
const oneLine = Buffer.from(common.toString("latin1").replace(/\r\n/g, " "), "latin1");

function median(numbers) {
  const sorted = [...numbers].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// In the page: the pickers answer at once with the given bytes, or take
// what is saved into memory; clickTimed(id) clicks a button and resolves
// to the milliseconds until its handler has ended and a frame is painted.
async function instrument(page) {
  await page.evaluate(() => {
    window.benchFile = null;
    window.showOpenFilePicker = async () => [{ name: "bench.be", getFile: async () => window.benchFile }];
    window.showSaveFilePicker = async () => ({
      name: "bench.ki",
      createWritable: async () => ({ write: async (bytes) => (window.benchSaved = bytes.length), close: async () => {} }),
    });
    const frame = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    window.benchFrame = frame;
    window.clickTimed = async (id) => {
      const app = window.makrofeld;
      const start = performance.now();
      document.getElementById(id).click();
      while (app.running) await new Promise((ok) => setTimeout(ok, 1));
      await frame();
      return performance.now() - start;
    };
  });
}

// Hands `bytes` to the page as the file its open picker answers with.
async function giveFile(page, bytes) {
  await page.evaluate((base64) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    window.benchFile = new File([bytes], "bench.be");
  }, bytes.toString("base64"));
}

// A keystroke's event to the next painted frame, with `typed` the key.
async function keystroke(page, key) {
  await page.evaluate(() => {
    window.benchKey = new Promise((ok) => {
      document.addEventListener(
        "keydown",
        (event) => {
          const at = event.timeStamp;
          requestAnimationFrame(() => setTimeout(() => ok(performance.now() - at), 0));
        },
        { capture: true, once: true },
      );
    });
  });
  await page.keyboard.press(key);
  return page.evaluate(() => window.benchKey);
}

// A key typed at the end of the input box, to its character painted.
async function typedAtEnd(page) {
  await page.evaluate(() => {
    const view = window.makrofeld.mmBe.view;
    view.focus();
    view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
  });
  await page.evaluate(() => window.benchFrame());
  await page.evaluate(() => {
    const view = window.makrofeld.mmBe.view;
    const before = view.state.doc.length;
    window.benchKey = new Promise((ok) => {
      document.addEventListener(
        "keydown",
        (event) => {
          const at = event.timeStamp;
          const wait = () => {
            if (view.state.doc.length === before) return requestAnimationFrame(wait);
            requestAnimationFrame(() => setTimeout(() => ok(performance.now() - at), 0));
          };
          wait();
        },
        { capture: true, once: true },
      );
    });
  });
  await page.keyboard.press("x");
  return page.evaluate(() => window.benchKey);
}

const figures = new Map();
const record = (what, ms) => {
  if (!figures.has(what)) figures.set(what, []);
  figures.get(what).push(ms);
};

const chromium = await startBrowser();
const server = await serve(pagePath);
try {
  for (let run = 0; run < runs; ++run) {
    // The sample, button by button.
    {
      const { page } = await openPage(chromium.browser, server.url);
      await instrument(page);
      record("sample: Makró&gyűjtés", await page.evaluate(() => window.clickTimed("btFeldolg1")));
      record("sample: Makró&szűrés", await page.evaluate(() => window.clickTimed("btFeldolg2")));
      record("sample: Fájl&ba", await page.evaluate(() => window.clickTimed("btKi")));
      record("sample: Makróséma", await page.evaluate(() => window.clickTimed("btMakroSema")));
      await page.evaluate(() => (window.benchFile = new File([new Uint8Array([0x61, 0x0d, 0x0a])], "a.be")));
      record("sample: &Fájlból", await page.evaluate(() => window.clickTimed("btBe")));
      await page.close();
    }
    // The 8 MiB common text.
    {
      const { page } = await openPage(chromium.browser, server.url);
      await instrument(page);
      await giveFile(page, common);
      record("8 MiB, 20 macros: &Fájlból", await page.evaluate(() => window.clickTimed("btBe")));
      record("8 MiB, 20 macros: Makró&gyűjtés", await page.evaluate(() => window.clickTimed("btFeldolg1")));
      const expansion = page.evaluate(() => window.clickTimed("btFeldolg2"));
      await new Promise((ok) => setTimeout(ok, 100));
      const key = await keystroke(page, "Shift");
      record("8 MiB, 20 macros: Makró&szűrés", await expansion);
      record("8 MiB, 20 macros: a keystroke while it expands", key);
      record("8 MiB, 20 macros: Fájl&ba", await page.evaluate(() => window.clickTimed("btKi")));
      if ((await page.evaluate(() => window.benchSaved)) < common.length / 2) throw new Error("the save wrote less than the expanded text");
      await page.close();
    }
    // One line of 8 MiB.
    {
      const { page } = await openPage(chromium.browser, server.url);
      await instrument(page);
      await giveFile(page, oneLine);
      record("one line of 8 MiB: &Fájlból", await page.evaluate(() => window.clickTimed("btBe")));
      record("one line of 8 MiB: a keystroke at its end", await typedAtEnd(page));
      await page.close();
    }
    // The start from file://.
    {
      const page = await chromium.browser.newPage();
      await page.evaluateOnNewDocument(() => {
        new MutationObserver((_, observer) => {
          if (document.documentElement.dataset.ready === "true" && document.activeElement?.closest("#mmBeBox")) {
            window.benchReadyAt = performance.now();
            observer.disconnect();
          }
        }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-ready"] });
      });
      await page.goto(fileUrl(pagePath));
      await page.waitForFunction(() => window.benchReadyAt !== undefined, { timeout: 20000 });
      record("start from file:// to the focused input box", await page.evaluate(() => window.benchReadyAt));
      await page.close();
    }
  }
} finally {
  await server.close();
  await chromium.close();
}

console.log(`| what | median of ${runs} (ms) | runs (ms) |`);
console.log("|---|---|---|");
for (const [what, numbers] of figures)
  console.log(`| ${what} | ${median(numbers).toFixed(1)} | ${numbers.map((n) => n.toFixed(0)).join(" ")} |`);
