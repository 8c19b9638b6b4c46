// The two file dialogs of the window in a browser: the browser's own open
// and save pickers where it has them (the File System Access API), an
// <input type="file"> for opening and a name dialog with a download for
// saving elsewhere.
//
// A picker that the user cancels resolves to null. A chosen file is handed
// over as what the window's dialog would have given: its name, the bytes to
// read, and for a save a way to write them.
import { askFileName } from "./dialogs.js";

const OPEN_TYPES = [{ description: "Nyers szöveg (*.be)", accept: { "text/plain": [".be"] } }];
const SAVE_TYPES = [{ description: "Kifejtett szöveg (*.ki)", accept: { "text/plain": [".ki"] } }];

// Thrown when a chosen file cannot be read or created; names the file.
export class FileFault extends Error {
  constructor(kind, name, cause) {
    super(`${kind} ${name}`);
    this.kind = kind; // "open" or "create"
    this.fileName = name;
    this.cause = cause;
  }
}

// `name` with `extension` (".ki") appended when its last part has no dot.
// A page cannot look for a file of exactly that name, so a name without an
// extension always gets one.
//   "probe" -> "probe.ki"; "a.txt" stays; "a." stays
export function withDefaultExtension(name, extension) {
  return name.includes(".") ? name : name + extension;
}

function pickerCancelled(error) {
  return error && error.name === "AbortError";
}

// The open dialog: keeps the last confirmed file, which the save dialog then
// proposes.
export class OpenDialog {
  constructor(inputElement) {
    this.input = inputElement;
  }

  // Resolves to {name, handle, file} for the chosen file, or null.
  async run() {
    if (typeof window.showOpenFilePicker === "function") {
      let handles;
      try {
        handles = await window.showOpenFilePicker({ id: "makrofeld", types: OPEN_TYPES, excludeAcceptAllOption: false, multiple: false });
      } catch (error) {
        if (pickerCancelled(error)) return null;
        throw error;
      }
      const handle = handles[0];
      return { name: handle.name, handle, file: null };
    }
    return this.runInput();
  }

  runInput() {
    return new Promise((resolve) => {
      const input = this.input;
      input.value = "";
      const done = (value) => {
        input.removeEventListener("change", onChange);
        input.removeEventListener("cancel", onCancel);
        resolve(value);
      };
      const onChange = () => {
        const file = input.files && input.files[0];
        done(file ? { name: file.name, handle: null, file } : null);
      };
      const onCancel = () => done(null);
      input.addEventListener("change", onChange);
      input.addEventListener("cancel", onCancel);
      if (!("oncancel" in input)) {
        // A browser that does not tell a cancelled chooser: the page gets the
        // focus back without a change, which a chosen file follows at once.
        window.addEventListener("focus", () => setTimeout(() => {
          if (!input.files || input.files.length === 0) onCancel();
        }, 1000), { once: true });
      }
      input.click();
    });
  }
}

// The bytes of a chosen file, read whole; FileFault when it cannot be read.
export async function readChosen(chosen, maxBytes) {
  let file = chosen.file;
  try {
    if (!file) file = await chosen.handle.getFile();
  } catch (error) {
    throw new FileFault("open", chosen.name, error);
  }
  if (file.size > maxBytes) return { tooLarge: true };
  try {
    return { bytes: new Uint8Array(await file.arrayBuffer()) };
  } catch (error) {
    throw new FileFault("open", chosen.name, error);
  }
}

// The save dialog: proposes the name it was last given (the loaded file's,
// or the one last saved under), none after a cancel.
export class SaveDialog {
  constructor() {
    this.proposed = null; // {name, handle}
  }

  propose(chosen) {
    this.proposed = chosen ? { name: chosen.name, handle: chosen.handle } : null;
  }

  // Asks for a file and writes `bytes` into it, replacing what it held.
  // Resolves false when the user cancelled (the proposal is then dropped);
  // FileFault when the file cannot be created or written.
  async saveBytes(bytes) {
    if (typeof window.showSaveFilePicker === "function") {
      const options = { id: "makrofeld", types: SAVE_TYPES, excludeAcceptAllOption: false };
      if (this.proposed) {
        options.suggestedName = this.proposed.name;
        if (this.proposed.handle) options.startIn = this.proposed.handle;
      }
      let handle;
      try {
        handle = await window.showSaveFilePicker(options);
      } catch (error) {
        if (pickerCancelled(error)) {
          this.proposed = null;
          return false;
        }
        throw error;
      }
      try {
        const writable = await handle.createWritable({ keepExistingData: false });
        await writable.write(bytes);
        await writable.close();
      } catch (error) {
        throw new FileFault("create", handle.name, error);
      }
      this.proposed = { name: handle.name, handle };
      return true;
    }
    const typed = await askFileName("Fájlmentés mint...", this.proposed ? this.proposed.name : "");
    if (typed === null || typed === "") {
      this.proposed = null;
      return false;
    }
    const name = withDefaultExtension(typed, ".ki");
    download(name, bytes);
    this.proposed = { name, handle: null };
    return true;
  }
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
