// The one file opened from disk, with no server: it starts, runs the
// engine's worker, loads, expands and saves, and fetches nothing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile, copyFile, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as h from "./harness.mjs";

let chromium;
let folder;

before(async () => {
  chromium = await h.startBrowser();
  folder = await mkdtemp(join(tmpdir(), "makrofeld-file-"));
});

after(async () => {
  await chromium?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

test("the page is one file of at most 1.5 MiB", async () => {
  assert.ok((await stat(h.pagePath)).size <= 1.5 * 1024 * 1024);
});

test("opened as file://, alone in a folder, the page runs the sample's road from a loaded file", async () => {
  // A copy with nothing beside it: the page can only work if it needs
  // nothing but itself.
  const lonely = await mkdtemp(join(folder, "lonely-"));
  const copy = join(lonely, "makrofeld.html");
  await copyFile(h.pagePath, copy);
  const { page, requests, errors } = await h.openPage(chromium.browser, h.fileUrl(copy));
  assert.ok(page.url().startsWith("file://"));
  const input = join(folder, "minta.be");
  await writeFile(input, h.SAMPLE);
  await h.withoutPickers(page);
  await h.loadFile(page, input);
  assert.deepEqual(await h.boxBytes(page, "mmBe"), h.SAMPLE);
  await h.click(page, "btFeldolg1");
  await h.click(page, "btFeldolg2");
  const saved = await h.saveByDownload(page, folder, "minta.ki");
  assert.deepEqual(saved, Buffer.from(".... | aaaa par | aaaa p2 \r\n....\r\n", "latin1"));
  assert.deepEqual(requests, []);
  assert.deepEqual(errors, []);
  await page.close();
});
