// What the page's browser tests share: the built page served on 127.0.0.1
// by a plain static server, Debian's chromium started headless with a fresh
// profile, and the steps a user takes in the page.
import { createServer } from "node:http";
import { readFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = dirname(fileURLToPath(import.meta.url));

// The page under test: MAKRO_PAGE, or build-web/web/makrofeld.html.
export const pagePath = resolve(process.env.MAKRO_PAGE ?? join(here, "..", "..", "..", "build-web", "web", "makrofeld.html"));
export const examplesDir = resolve(join(here, "..", "..", "..", "examples"));

export const CHROMIUM = process.env.MAKRO_CHROMIUM ?? "/usr/bin/chromium";

// Serves the page's folder on 127.0.0.1 at a free port; resolves to
// {url, close()}.
export async function serve(file = pagePath) {
  const folder = dirname(file);
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname).replace(/^\/+/, "");
    try {
      const body = await readFile(join(folder, name.includes("..") ? "-" : name));
      response.writeHead(200, { "Content-Type": name.endsWith(".html") ? "text/html; charset=utf-8" : "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/${file.slice(folder.length + 1)}`,
    close: () => new Promise((ok) => server.close(ok)),
  };
}

export function fileUrl(file = pagePath) {
  return pathToFileURL(file).href;
}

// Chromium, headless, with a profile of its own; resolves to {browser,
// close()}. The sandbox is left out only when running as root, where
// chromium refuses it.
export async function startBrowser() {
  const profile = await mkdtemp(join(tmpdir(), "makrofeld-chromium-"));
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--window-size=800,640",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    // Scroll bars are part of the window's look, and of the page's.
    ignoreDefaultArgs: ["--hide-scrollbars"],
    args,
    defaultViewport: { width: 800, height: 640 },
  });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// Opens `url` in a new tab and waits until the engine is ready; records
// every request the page makes besides its own address.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const requests = [];
  page.on("request", (request) => {
    if (request.url() !== url && !request.url().startsWith("blob:") && !request.url().startsWith("data:"))
      requests.push(request.url());
  });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]", { timeout: 20000 });
  return { page, requests, errors };
}

// The bytes a text box holds, encoded by the engine as the window would
// hand them on ("mmBe" or "mmKi").
export async function boxBytes(page, id) {
  const values = await page.evaluate(async (id) => {
    const app = window.makrofeld;
    const reply = await app.engine.encode(app[id].text());
    return Array.from(reply.bytes);
  }, id);
  return Buffer.from(values);
}

export async function isEnabled(page, id) {
  return page.$eval(`#${id}`, (button) => !button.disabled);
}

// The states of "Makró&szűrés" and "Fájl&ba".
export async function laterButtons(page) {
  return { expand: await isEnabled(page, "btFeldolg2"), save: await isEnabled(page, "btKi") };
}

// Clicks a button as a user does and waits until its handler has ended.
export async function click(page, id) {
  await page.click(`#${id}`);
  await idle(page);
}

// Waits until no handler runs and no dialog is open, or `dialog` is.
export async function idle(page) {
  await page.waitForFunction(() => !window.makrofeld.running || document.querySelector("dialog[open]"), { timeout: 60000 });
}

// The dialog open now: {name, caption, text, detail, buttons}, or null.
export async function openDialog(page) {
  return page.evaluate(() => {
    const dialog = document.querySelector("dialog[open]");
    if (!dialog) return null;
    const text = (selector) => dialog.querySelector(selector)?.textContent ?? "";
    return {
      name: dialog.dataset.name,
      caption: text(".box-caption span"),
      text: text(".box-text"),
      detail: text(".box-detail"),
      buttons: Array.from(dialog.querySelectorAll(".box-buttons button"), (b) => b.textContent),
    };
  });
}

export async function waitForDialog(page, name) {
  await page.waitForSelector(`dialog[open][data-name=${name}]`, { timeout: 60000 });
  return openDialog(page);
}

// Presses the button captioned `caption` in the open dialog, and waits for
// the handler to end.
export async function answerDialog(page, caption) {
  await page.evaluate((caption) => {
    const dialog = document.querySelector("dialog[open]");
    const button = Array.from(dialog.querySelectorAll(".box-buttons button")).find((b) => b.textContent === caption);
    if (!button) throw new Error(`no button ${caption}`);
    button.click();
  }, caption);
  await idle(page);
}

// The cells of the grid's rows in sight, row 0 first.
export async function gridRows(page) {
  return page.evaluate(() => {
    const rows = [document.querySelector("#sgMakrok .grid-heading"), ...document.querySelectorAll("#sgMakrok .grid-body .grid-row")];
    return rows
      .map((row) => ({ top: row.classList.contains("grid-heading") ? -1 : parseInt(row.style.top, 10), cells: Array.from(row.children, (c) => c.textContent) }))
      .sort((a, b) => a.top - b.top)
      .map((row) => row.cells);
  });
}

// Replaces the input box's text as a paste by the user does.
export async function pasteInput(page, text) {
  await page.evaluate((text) => {
    const view = window.makrofeld.mmBe.view;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, userEvent: "input.paste" });
  }, text);
}

// Makes the page's file pickers the <input type=file> and the name dialog
// with a download, as in a browser without the File System Access API.
export async function withoutPickers(page) {
  await page.evaluate(() => {
    delete window.showOpenFilePicker;
    delete window.showSaveFilePicker;
    window.showOpenFilePicker = undefined;
    window.showSaveFilePicker = undefined;
  });
}

// Loads `file` through "&Fájlból" and the browser's file chooser.
export async function loadFile(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#btBe")]);
  await chooser.accept([file]);
  await idle(page);
}

// Saves through "Fájl&ba" and the name dialog into `folder` as `name`;
// resolves to the saved bytes.
export async function saveByDownload(page, folder, name) {
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder, eventsEnabled: true });
  const finished = new Promise((ok, fail) => {
    session.on("Browser.downloadProgress", (event) => {
      if (event.state === "completed") ok();
      if (event.state === "canceled") fail(new Error("download cancelled"));
    });
  });
  await page.click("#btKi");
  await page.waitForSelector("dialog[open][data-name=fileName]");
  await page.$eval("dialog[open] input", (input, name) => {
    input.value = name;
  }, name);
  await page.click('dialog[open] button[type="submit"]');
  await finished;
  await idle(page);
  return readFile(join(folder, name));
}

export const SAMPLE = Buffer.from("!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n", "latin1");
