// Builds the page as one file: the markup of src/page.html with the styles
// of src/page.css, the engine's worker script as text, and the script
// bundled from src/main.js (CodeMirror and the engine's client included)
// written into it.
//
//   node build.mjs --worker WORKER.js --client CLIENT.js --out PATH/makrofeld.html
//
// WORKER.js is the engine's worker, one classic script with the module
// inside; CLIENT.js the ES module of the page's side of it.
import { build } from "esbuild";
import { readFile, writeFile, mkdir } from "node:fs/promises";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: { worker: { type: "string" }, client: { type: "string" }, out: { type: "string" } },
});
if (!values.worker || !values.client || !values.out) {
  console.error("usage: node build.mjs --worker WORKER.js --client CLIENT.js --out PAGE.html");
  process.exit(2);
}
const outPath = resolve(values.out);

// "makrofeld-engine/client" is the engine's module for the page.
const engineModules = {
  name: "makrofeld-engine",
  setup(b) {
    b.onResolve({ filter: /^makrofeld-engine\/client$/ }, () => ({ path: resolve(values.client) }));
  },
};

const bundle = await build({
  entryPoints: [join(here, "src", "main.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target: ["chrome100", "firefox100", "safari15"],
  charset: "utf8",
  legalComments: "none",
  write: false,
  plugins: [engineModules],
});
// Inside a <script> element only "</script" (and "<!--") would end or
// upset it; in the bundle both can only stand in strings, where "<\/" and
// "<\!--" read the same.
const script = bundle.outputFiles[0].text.replace(/<\/(script)/gi, "<\\/$1").replace(/<!--/g, "<\\!--");
// The worker's script goes into an element of its own as plain text, where
// nothing can be escaped: it must hold no "</script" and no "<!--", which
// would end the element early, and no CR or NUL, which the page's reading
// would change.
const worker = await readFile(resolve(values.worker), "utf8");
if (/<\/script|<!--|[\r\0]/i.test(worker)) {
  console.error(`${values.worker}: holds "</script", "<!--", CR or NUL, which its element would not keep`);
  process.exit(1);
}
const style = await readFile(join(here, "src", "page.css"), "utf8");
const markup = await readFile(join(here, "src", "page.html"), "utf8");
const page = markup
  .replace("/*PAGE-STYLE*/", () => style)
  .replace("/*ENGINE-WORKER*/", () => worker)
  .replace("/*PAGE-SCRIPT*/", () => script);

const limit = 1.5 * 1024 * 1024;
const size = Buffer.byteLength(page, "utf8");
if (size > limit) {
  console.error(`${outPath}: ${size} bytes, more than ${limit}`);
  process.exit(1);
}
await mkdir(dirname(outPath), { recursive: true });
await writeFile(outPath, page);
console.log(`${outPath}: ${size} bytes`);
