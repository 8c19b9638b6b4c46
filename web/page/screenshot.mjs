// Takes the page's picture for the README: the sample collected and
// expanded, as the window's own picture shows it, the client area alone.
//
//   node screenshot.mjs PAGE.html OUT.png
import { startBrowser, openPage, click, fileUrl } from "./tests/harness.mjs";
import { resolve } from "node:path";

const [pagePath, outPath] = process.argv.slice(2);
if (!pagePath || !outPath) {
  console.error("usage: node screenshot.mjs PAGE.html OUT.png");
  process.exit(2);
}
const chromium = await startBrowser();
try {
  const { page } = await openPage(chromium.browser, fileUrl(resolve(pagePath)));
  await click(page, "btFeldolg1");
  await click(page, "btFeldolg2");
  await page.evaluate(() => window.makrofeld.mmBe.focus());
  const area = await page.$("#fmMakroFeld");
  await area.screenshot({ path: resolve(outPath) });
} finally {
  await chromium.close();
}
