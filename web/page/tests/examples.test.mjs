// Every teaching example's raw text through the page, loaded, collected,
// expanded and saved as a user does it, gives the example's result byte for
// byte.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm, readFile, readdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as h from "./harness.mjs";

let server;
let chromium;
let folder;

before(async () => {
  server = await h.serve();
  chromium = await h.startBrowser();
  folder = await mkdtemp(join(tmpdir(), "makrofeld-examples-"));
});

after(async () => {
  await chromium?.close();
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

const names = (await readdir(h.examplesDir)).filter((name) => name.endsWith(".be")).map((name) => name.slice(0, -3));

test("there are teaching examples to run", () => {
  assert.ok(names.length >= 6, names.join(" "));
});

for (const name of names) {
  test(`${name}.be gives ${name}.ki`, async () => {
    const { page } = await h.openPage(chromium.browser, server.url);
    await h.withoutPickers(page);
    await h.loadFile(page, join(h.examplesDir, `${name}.be`));
    await h.click(page, "btFeldolg1");
    await h.click(page, "btFeldolg2");
    const saved = await h.saveByDownload(page, folder, `${name}.ki`);
    assert.deepEqual(saved, await readFile(join(h.examplesDir, `${name}.ki`)));
    await page.close();
  });
}
