// The makrofeld window as a page: the fifteen controls of the window at its
// positions and sizes, its handlers and its button states, on the same
// working session run by the engine in a worker.
//
// As in the window, one handler runs at a time: a click or an accelerator
// that comes while one runs is dropped, and the page takes no click or key
// meanwhile (a busy layer covers it, and after a while the progress of an
// expansion shows in a modal dialog with "Mégse").
import { MakroEngineClient, makeCodec } from "makrofeld-engine/client";
import { TextBox } from "./text_box.js";
import { MacroGrid } from "./macro_grid.js";
import { showMessage, showErrorMessage, reportError, ProgressDialog, acceleratorOf, captionMarkup } from "./dialogs.js";
import { OpenDialog, SaveDialog, FileFault, readChosen } from "./files.js";

const SAMPLE = "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n";

// How long work runs before its progress appears, as in the window.
const PROGRESS_DELAY_MS = 500;

const NOT_OPENED = "A fájlmegnyitás sikertelen.";
const NO_MEMORY = "Nincs elég memória a művelethez.";

function expansionLabel(done, total) {
  return `A makrók kifejtése folyik.\nKész menetek: ${done} / ${total}`;
}

class MakroFeld {
  constructor(root) {
    this.root = root;
    this.running = false;
    // The worker's script lies in the page as text, which the browser reads
    // without parsing it as script of its own. The first worker was started
    // from it before this script ran; a cancel starts a fresh one.
    let started = window.makrofeldWorker;
    delete window.makrofeldWorker;
    const workerElement = document.getElementById("engineWorker");
    this.engine = new MakroEngineClient(workerElement.textContent, (source) => {
      const worker = started ?? startWorker(source);
      started = null;
      return worker;
    });
    workerElement.remove();
    this.busy = root.querySelector("#busy");
    this.buttons = {};
    for (const element of root.querySelectorAll("button[data-caption]")) {
      element.insertAdjacentHTML("beforeend", `<span class="caption">${captionMarkup(element.dataset.caption)}</span>`);
      // The browser's own access keys, with its own modifier, where it keeps
      // Alt with a letter for itself.
      const key = acceleratorOf(element.dataset.caption);
      if (key) element.accessKey = key;
      this.buttons[element.id] = element;
    }
    this.btFeldolg2 = this.buttons.btFeldolg2;
    this.btKi = this.buttons.btKi;

    this.mmBe = new TextBox(root.querySelector("#mmBeBox"), {
      id: "mmBe",
      name: "Nyers szöveg",
      tabIndex: 1,
      readOnly: false,
      text: SAMPLE,
      onChange: () => this.mmBeChange(),
    });
    this.mmKi = new TextBox(root.querySelector("#mmKiBox"), { id: "mmKi", name: "Kifejtett szöveg", tabIndex: 2, readOnly: true });
    this.sgMakrok = new MacroGrid(root.querySelector("#sgMakrok"), { tabIndex: 9, rows: [] });
    this.odBe = new OpenDialog(document.querySelector("#odBe"));
    this.sdKi = new SaveDialog();
    this.mmBe.focus();

    this.bind(this.buttons.btFeldolg1, () => this.btFeldolg1Click());
    this.bind(this.btFeldolg2, () => this.btFeldolg2Click());
    this.bind(this.buttons.btBe, () => this.btBeClick());
    this.bind(this.btKi, () => this.btKiClick());
    this.bind(this.buttons.btMakroSema, () => this.btMakroSemaClick());
    this.bind(this.buttons.bbVege, () => this.end());
    document.addEventListener("keydown", (event) => this.onAccelerator(event), true);
    const input = this.mmBe.view.dom;
    input.addEventListener("dragover", (event) => {
      if (event.dataTransfer && Array.from(event.dataTransfer.types).some((t) => t === "Files" || t === "text/uri-list"))
        event.preventDefault();
    }, true);
    input.addEventListener("drop", (event) => this.onDrop(event), true);

    this.ready = this.engine.ready.then((state) => {
      this.codec = makeCodec(state.cp1250);
      this.maxTextBytes = state.maxTextBytes;
      this.mmBe.setFitting((text) => (this.codec.fits(text) ? text : this.codec.decode(this.codec.encode(text))));
      this.sgMakrok.show(state.rows);
      this.showState(state);
      document.documentElement.dataset.ready = "true";
    });
  }

  // Runs `handler` on a click of `button` while it is enabled and no other
  // handler runs; an error that escapes it goes to the error report.
  bind(button, handler) {
    button.addEventListener("click", () => {
      if (!button.disabled) this.run(handler);
    });
  }

  async run(handler) {
    if (this.running) return;
    this.running = true;
    const focused = document.activeElement;
    // Nothing in the window takes a key or a click until the handler ends;
    // its dialogs lie outside the window.
    this.root.inert = true;
    this.busy.hidden = false;
    try {
      await this.ready;
      await handler();
    } catch (error) {
      await this.report(errorMessage(error));
    } finally {
      this.busy.hidden = true;
      this.root.inert = false;
      this.running = false;
      if (this.root.isConnected && focused && focused.isConnected && !focused.disabled) focused.focus();
    }
  }

  // Alt with an underlined letter clicks its button, unless a dialog is
  // open: the dialog's own letters are its own.
  onAccelerator(event) {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.repeat) return;
    if (document.querySelector("dialog[open]")) return;
    const key = (event.key || "").toLowerCase();
    for (const button of Object.values(this.buttons)) {
      if (acceleratorOf(button.dataset.caption) === key) {
        event.preventDefault();
        event.stopPropagation();
        if (!this.running && !button.disabled) {
          button.focus();
          button.click();
        }
        return;
      }
    }
  }

  // The two later buttons as the session gives them.
  showState(state) {
    this.btFeldolg2.disabled = !state.canExpand;
    this.btKi.disabled = !state.canSave;
  }

  // The error report for an error that escaped a handler; ending there ends
  // the program.
  async report(message) {
    if (!(await reportError(message))) this.end();
  }

  // Every change of the input box: both later buttons at once, and the
  // session told.
  mmBeChange() {
    this.btFeldolg2.disabled = true;
    this.btKi.disabled = true;
    this.ready.then(() => this.engine.inputChanged()).then((state) => {
      if (!this.running) this.showState(state);
    });
  }

  // "Makró&gyűjtés".
  async btFeldolg1Click() {
    const reply = await this.engine.collect(this.mmBe.text());
    if (reply.rows) this.sgMakrok.show(reply.rows);
    if (reply.outcome === "outOfMemory") {
      this.showState(reply);
      throw new MemoryFault();
    }
    this.mmKi.setText(reply.outputText);
    this.showState(reply);
  }

  // "Makró&szűrés": in the worker, with the progress after a while.
  async btFeldolg2Click() {
    const progress = new ProgressDialog(expansionLabel, () => this.engine.cancel());
    const timer = setTimeout(() => progress.show(), PROGRESS_DELAY_MS);
    let reply;
    try {
      reply = await this.engine.expand({
        onProgress: ({ passesDone, passCount }) => progress.update(passesDone, passCount),
      });
    } finally {
      clearTimeout(timer);
      progress.close();
    }
    switch (reply.outcome) {
      case "done":
        this.mmKi.setText(reply.outputText);
        this.showState(reply);
        break;
      case "tooLarge":
        await showErrorMessage(
          `A kifejtés leállt: a szöveg nagyobb lett volna ${Math.floor(this.maxTextBytes / 1048576)} MiB-nál.`,
          "Valószínűleg egy makró önmagát hívja. A kifejtett szöveg nem változott.",
        );
        break;
      case "outOfMemory":
        throw new MemoryFault();
      default: // cancelled: everything stays as it was
        break;
    }
  }

  // "&Fájlból".
  async btBeClick() {
    const chosen = await this.odBe.run();
    if (!chosen) {
      await showMessage(NOT_OPENED);
      return;
    }
    await this.loadFile(chosen);
  }

  // A file dropped on the input box loads as if chosen in the open dialog;
  // several files, or a link, are refused with a message. Other drops (a
  // text) go into the box as the editor takes them.
  onDrop(event) {
    const transfer = event.dataTransfer;
    if (!transfer) return;
    const types = Array.from(transfer.types);
    if (!types.includes("Files") && !types.includes("text/uri-list")) return;
    event.preventDefault();
    event.stopPropagation();
    const files = Array.from(transfer.files);
    const items = Array.from(transfer.items).filter((item) => item.kind === "file");
    // The handle, where the browser gives one, lets the save picker start in
    // the file's folder; it must be asked for during the drop itself.
    const handle = files.length === 1 && items[0]?.getAsFileSystemHandle ? items[0].getAsFileSystemHandle() : null;
    this.run(async () => {
      if (files.length !== 1) {
        await showMessage("Egyszerre egy helyi fájl tölthető be.");
        return;
      }
      const given = handle ? await handle.catch(() => null) : null;
      await this.loadFile({ name: files[0].name, handle: given && given.kind === "file" ? given : null, file: files[0] });
    });
  }

  // Loads a chosen file into the input box: both later buttons off, and the
  // save dialog proposes the same file next.
  async loadFile(chosen) {
    const read = await readChosen(chosen, this.maxTextBytes);
    if (read.tooLarge) throw new TooLargeFile(chosen.name, this.maxTextBytes);
    const reply = await this.engine.load(read.bytes);
    if (reply.outcome === "tooLarge") throw new TooLargeFile(chosen.name, this.maxTextBytes);
    if (reply.outcome === "outOfMemory") throw new MemoryFault();
    this.mmBe.setText(reply.inputText, true);
    this.btFeldolg2.disabled = true;
    this.btKi.disabled = true;
    this.showState(reply);
    this.sdKi.propose(chosen);
  }

  // "Fájl&ba": the output's exact bytes.
  async btKiClick() {
    const reply = await this.engine.output();
    if (reply.outcome === "outOfMemory") throw new MemoryFault();
    if (!(await this.sdKi.saveBytes(reply.bytes))) await showMessage(NOT_OPENED);
  }

  // "Makróséma".
  async btMakroSemaClick() {
    const reply = await this.engine.skeleton(this.mmBe.text());
    if (reply.outcome === "outOfMemory") throw new MemoryFault();
    this.mmBe.setText(reply.inputText);
    this.showState(reply);
  }

  // "&Vége", or ending from the error report: the program ends, and the page
  // says so and offers to start it again.
  end() {
    this.engine.close();
    const ended = document.querySelector("#ended");
    this.root.remove();
    for (const dialog of document.querySelectorAll("dialog")) dialog.remove();
    ended.hidden = false;
    ended.querySelector("button").focus();
  }
}

// A worker running `source`, from a blob that goes once it has been read.
function startWorker(source) {
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  const worker = new Worker(url);
  worker.addEventListener("message", () => URL.revokeObjectURL(url), { once: true });
  return worker;
}

class MemoryFault extends Error {}

class TooLargeFile extends Error {
  constructor(name, maxBytes) {
    super(`A fájl túl nagy: ${name} (legfeljebb ${Math.floor(maxBytes / 1048576)} MiB tölthető be).`);
  }
}

function errorMessage(error) {
  if (error instanceof MemoryFault || (error && error.name === "RangeError")) return NO_MEMORY;
  if (error instanceof FileFault)
    return error.kind === "open"
      ? `A fájl nem nyitható meg olvasásra:\n${error.fileName}`
      : `A fájl nem hozható létre:\n${error.fileName}`;
  if (error instanceof TooLargeFile) return error.message;
  return "Ismeretlen hiba történt.";
}

document.querySelector("#ended button").addEventListener("click", () => location.reload());
window.makrofeld = new MakroFeld(document.querySelector("#fmMakroFeld"));
