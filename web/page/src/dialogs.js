// The window's modal boxes as page dialogs: the message box, the error
// message, the error report that lets the user go on or end the program, the
// progress of an expansion with "Mégse", and the name a file is saved under
// where the browser has no save picker. Each is a <dialog> shown modally, so
// nothing else on the page takes a click or a key while it is open, and each
// carries the application's title as its caption.

export const APPLICATION_TITLE = "makrofeld";

const ICONS = {
  information:
    '<svg viewBox="0 0 32 32" width="32" height="32" aria-hidden="true"><circle cx="16" cy="16" r="15" fill="#2f6fd0"/><rect x="14" y="13" width="4" height="12" fill="#fff"/><circle cx="16" cy="8.5" r="2.3" fill="#fff"/></svg>',
  critical:
    '<svg viewBox="0 0 32 32" width="32" height="32" aria-hidden="true"><circle cx="16" cy="16" r="15" fill="#d02f2f"/><path d="M10 10 L22 22 M22 10 L10 22" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/></svg>',
};

// A caption with an "&" before its accelerator letter, as markup with that
// letter underlined; the "&" is not shown.
export function captionMarkup(caption) {
  const at = caption.indexOf("&");
  if (at < 0 || at + 1 >= caption.length) return escapeHtml(caption);
  return `${escapeHtml(caption.slice(0, at))}<u>${escapeHtml(caption[at + 1])}</u>${escapeHtml(caption.slice(at + 2))}`;
}

// The accelerator letter of a caption, lower case, or "".
export function acceleratorOf(caption) {
  const at = caption.indexOf("&");
  return at >= 0 && at + 1 < caption.length ? caption[at + 1].toLowerCase() : "";
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// A modal dialog with `icon`, `text` (lines kept), an optional `detail`
// line, and `buttons` ({caption, value}); resolves to the value of the
// button the user pressed. `escape` is the value Esc and the close button
// give; `enter` the value Enter gives wherever the focus is.
function ask({ name, icon, text, detail, buttons, escape, enter }) {
  return new Promise((resolve) => {
    const dialog = document.createElement("dialog");
    dialog.className = "box";
    dialog.dataset.name = name;
    dialog.innerHTML = `<div class="box-caption"><span>${APPLICATION_TITLE}</span><button class="box-close" type="button" tabindex="-1" aria-label="Bezárás">×</button></div>
<div class="box-body"><div class="box-icon">${ICONS[icon]}</div><div class="box-texts"><div class="box-text"></div><div class="box-detail"></div></div></div>
<div class="box-buttons"></div>`;
    dialog.querySelector(".box-text").textContent = text;
    dialog.querySelector(".box-detail").textContent = detail ?? "";
    const row = dialog.querySelector(".box-buttons");
    const keys = new Map();
    const finish = (value) => {
      dialog.close();
      dialog.remove();
      resolve(value);
    };
    for (const { caption, value } of buttons) {
      const button = document.createElement("button");
      button.type = "button";
      button.innerHTML = captionMarkup(caption);
      button.dataset.value = String(value);
      button.addEventListener("click", () => finish(value));
      const key = acceleratorOf(caption);
      if (key) keys.set(key, value);
      row.append(button);
    }
    dialog.querySelector(".box-close").addEventListener("click", () => finish(escape));
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      finish(escape);
    });
    dialog.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && !event.altKey) {
        event.preventDefault();
        finish(enter);
      } else if ((event.altKey || buttons.length > 1) && keys.has(event.key.toLowerCase())) {
        event.preventDefault();
        finish(keys.get(event.key.toLowerCase()));
      }
    });
    document.body.append(dialog);
    dialog.showModal();
    row.querySelector(`button[data-value="${String(enter)}"]`)?.focus();
  });
}

// The message box: information symbol, `text`, one OK button.
export function showMessage(text) {
  return ask({ name: "message", icon: "information", text, buttons: [{ caption: "OK", value: true }], escape: true, enter: true });
}

// An error shown with its `detail` below it and one OK button.
export function showErrorMessage(text, detail) {
  return ask({ name: "error", icon: "critical", text, detail, buttons: [{ caption: "OK", value: true }], escape: true, enter: true });
}

// The error report of an error that left a handler: resolves true when the
// user chose to go on. Enter goes on wherever the focus is (ending loses the
// output, going on loses nothing); Esc and the close button end.
export function reportError(message) {
  return ask({
    name: "report",
    icon: "critical",
    text: message,
    detail: "Folytatja a program futását, vagy befejezi a programot?",
    buttons: [
      { caption: "F&olytatás", value: true },
      { caption: "B&efejezés", value: false },
    ],
    escape: false,
    enter: true,
  });
}

// The progress of long work: shown by show(), it keeps the page modal and
// says label(done, total); "Mégse", Esc and its close button call onCancel
// once and hide it.
export class ProgressDialog {
  constructor(label, onCancel) {
    this.label = label;
    this.onCancel = onCancel;
    this.dialog = null;
    this.done = 0;
    this.total = 0;
  }

  show() {
    if (this.dialog) return;
    const dialog = document.createElement("dialog");
    dialog.className = "box progress";
    dialog.dataset.name = "progress";
    dialog.innerHTML = `<div class="box-caption"><span>${APPLICATION_TITLE}</span><button class="box-close" type="button" tabindex="-1" aria-label="Bezárás">×</button></div>
<div class="progress-body"><div class="box-text"></div><div class="progress-bar"><div class="progress-fill"></div></div></div>
<div class="box-buttons"><button type="button">Mégse</button></div>`;
    const cancel = () => this.cancel();
    dialog.querySelector(".box-buttons button").addEventListener("click", cancel);
    dialog.querySelector(".box-close").addEventListener("click", cancel);
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      cancel();
    });
    document.body.append(dialog);
    dialog.showModal();
    dialog.querySelector(".box-buttons button").focus();
    this.dialog = dialog;
    this.update(this.done, this.total);
  }

  update(done, total) {
    this.done = done;
    this.total = total;
    if (!this.dialog) return;
    this.dialog.querySelector(".box-text").textContent = this.label(done, total);
    this.dialog.querySelector(".progress-fill").style.width = total > 0 ? `${(100 * done) / total}%` : "0";
  }

  cancel() {
    const onCancel = this.onCancel;
    this.onCancel = null;
    this.close();
    if (onCancel) onCancel();
  }

  close() {
    if (!this.dialog) return;
    this.dialog.close();
    this.dialog.remove();
    this.dialog = null;
  }
}

// Asks for the name a file is saved under, `proposed` filled in and
// selected; resolves to the name, or null when the user cancelled.
export function askFileName(title, proposed) {
  return new Promise((resolve) => {
    const dialog = document.createElement("dialog");
    dialog.className = "box file-name";
    dialog.dataset.name = "fileName";
    dialog.innerHTML = `<form method="dialog"><div class="box-caption"><span></span><button class="box-close" type="button" tabindex="-1" aria-label="Bezárás">×</button></div>
<div class="file-name-body"><label>Fájlnév: <input name="name" type="text" autocomplete="off" spellcheck="false"></label></div>
<div class="box-buttons"><button type="submit" value="ok">Mentés</button><button type="button" value="cancel">Mégse</button></div></form>`;
    dialog.querySelector(".box-caption span").textContent = title;
    const input = dialog.querySelector("input");
    input.value = proposed;
    const finish = (value) => {
      dialog.close();
      dialog.remove();
      resolve(value);
    };
    dialog.querySelector("form").addEventListener("submit", (event) => {
      event.preventDefault();
      finish(input.value);
    });
    dialog.querySelector('button[value="cancel"]').addEventListener("click", () => finish(null));
    dialog.querySelector(".box-close").addEventListener("click", () => finish(null));
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      finish(null);
    });
    document.body.append(dialog);
    dialog.showModal();
    input.focus();
    input.select();
  });
}
