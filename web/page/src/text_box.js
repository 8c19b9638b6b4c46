// The window's multi-line text boxes on an editor that draws only the lines,
// and the parts of a long line, that are in sight, so that megabytes stay
// quick.
//
// A box holds the characters of code page 1250 bytes, one a byte, and only
// CR LF ends a line: a lone CR or LF (only a paste brings one in) stays that
// byte inside its line, so the box gives back exactly the bytes it was given
// or typed. Whatever enters by typing, input method, paste or drop is fitted
// to the code page first, so the box never shows a character that would not
// reach the engine as itself.
import { EditorState, EditorSelection, Annotation, Transaction, Compartment } from "@codemirror/state";
import { EditorView, keymap, highlightSpecialChars, drawSelection } from "@codemirror/view";
import { history, historyKeymap, defaultKeymap, isolateHistory } from "@codemirror/commands";

// Marks the program's own replacing, which needs no fitting.
const programText = Annotation.define();

// Replaces whatever a user's change brings in that the code page cannot hold
// by "?", with `fitted(text)`.
const fitToCodePage = (fitted) => EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || tr.annotation(programText)) return tr;
  const changes = [];
  let differs = false;
  let lengthChanged = false;
  let end = 0;
  tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
    const text = inserted.sliceString(0, inserted.length, "\r\n");
    const fit = fitted(text);
    if (fit !== text) differs = true;
    if (fit.length !== text.length) lengthChanged = true;
    changes.push({ from: fromA, to: toA, insert: fit });
    end = fromA + fit.length;
  });
  if (!differs) return tr;
  return {
    changes,
    selection: lengthChanged ? EditorSelection.cursor(end) : tr.selection,
    scrollIntoView: true,
    userEvent: tr.annotation(Transaction.userEvent),
  };
});

// A paste or a drop is an undo step of its own, never joined to the typing
// around it.
const pasteAlone = EditorState.transactionExtender.of((tr) =>
  tr.isUserEvent("input.paste") || tr.isUserEvent("input.drop") ? { annotations: isolateHistory.of("full") } : null,
);

const boxTheme = EditorView.theme({
  "&": { height: "100%", backgroundColor: "#fff", color: "#000" },
  ".cm-scroller": {
    fontFamily: '"Courier New", "Liberation Mono", "Cousine", monospace',
    fontSize: "13px",
    lineHeight: "15px",
    overflow: "auto",
  },
  ".cm-content": { padding: "2px 0" },
  ".cm-line": { padding: "0 4px" },
  "&.cm-focused": { outline: "none" },
});

export class TextBox {
  // A box in `parent`, reached by Tab at `tabIndex` and named `name` for
  // screen readers; `onChange` runs after every change of its text, the
  // program's replacing included. An editable box takes no user's change
  // until setFitting gives it the code page.
  constructor(parent, { id, name, tabIndex, readOnly, text = "", onChange = () => {} }) {
    this.onChange = onChange;
    this.editing = new Compartment();
    const extensions = [
      EditorState.lineSeparator.of("\r\n"),
      highlightSpecialChars(),
      drawSelection(),
      boxTheme,
      EditorView.contentAttributes.of({ tabindex: String(tabIndex), "aria-label": name, spellcheck: "false", autocorrect: "off", autocapitalize: "off" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) this.onChange();
      }),
    ];
    if (readOnly) {
      extensions.push(EditorState.readOnly.of(true), keymap.of(defaultKeymap));
    } else {
      extensions.push(history(), pasteAlone, this.editing.of(EditorState.readOnly.of(true)), keymap.of([...historyKeymap, ...defaultKeymap]));
    }
    this.view = new EditorView({
      parent,
      state: EditorState.create({ doc: text, extensions }),
    });
    this.view.dom.id = id;
  }

  // From now on the user's changes are taken, each fitted to the code page
  // by `fitted(text)` first.
  setFitting(fitted) {
    this.view.dispatch({ effects: this.editing.reconfigure(fitToCodePage(fitted)) });
  }

  // The whole text as the box holds it, one character a byte.
  text() {
    return this.view.state.sliceDoc();
  }

  // Makes the box hold `text` (characters of code page 1250 bytes, lines as
  // the line rule left them); nothing happens when it holds that already
  // unless `always`. The cursor goes to the start.
  setText(text, always = false) {
    if (!always && text === this.text()) return;
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      selection: EditorSelection.cursor(0),
      annotations: programText.of(true),
      scrollIntoView: true,
    });
  }

  focus() {
    this.view.focus();
  }
}
