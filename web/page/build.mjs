// Builds the page as one file: the markup of src/page.html with the styles
// of src/page.css and the script bundled from src/main.js (CodeMirror and
// the engine's client included, the engine's worker script inside it as
// text) written into it.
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

// "makrofeld-engine/worker-source" is the worker's script as a string,
// "makrofeld-engine/client" the engine's module for the page.
const engineModules = {
  name: "makrofeld-engine",
  setup(b) {
    b.onResolve({ filter: /^makrofeld-engine\/worker-source$/ }, () => ({
      path: resolve(values.worker),
      namespace: "worker-text",
    }));
    b.onLoad({ filter: /.*/, namespace: "worker-text" }, async (args) => ({
      contents: await readFile(args.path, "utf8"),
      loader: "text",
    }));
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
const style = await readFile(join(here, "src", "page.css"), "utf8");
const markup = await readFile(join(here, "src", "page.html"), "utf8");
const page = markup.replace("/*PAGE-STYLE*/", () => style).replace("/*PAGE-SCRIPT*/", () => script);

const limit = 1.5 * 1024 * 1024;
const size = Buffer.byteLength(page, "utf8");
if (size > limit) {
  console.error(`${outPath}: ${size} bytes, more than ${limit}`);
  process.exit(1);
}
await mkdir(dirname(outPath), { recursive: true });
await writeFile(outPath, page);
console.log(`${outPath}: ${size} bytes`);
