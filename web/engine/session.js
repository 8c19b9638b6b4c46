// The working session of the module (session_exports.cpp) with JavaScript
// texts: strings in, strings and bytes out, one reply object per step.
"use strict";

const kOutcomes = ["done", "tooLarge", "cancelled", "outOfMemory"];

class MakroSession {
  // `module`: the instantiated engine module.
  constructor(module) {
    this.module = module;
    const table = (module._makro_cp1250_characters() >>> 0) / 2;
    const characters = module.HEAPU16.slice(table, table + 256);
    this.characters = characters;
    this.codec = makeCodec(characters);
    this.maxTextBytes = module._makro_max_text_bytes() >>> 0;
    // Told before each pass and now and then during one; the worker sets it.
    this.onProgress = null;
    module.makroProgress = (passesDone, passCount) => {
      if (this.onProgress) this.onProgress(passesDone, passCount);
    };
  }

  // What every reply carries: the two button states.
  states() {
    return {
      canExpand: this.module._makro_can_expand() !== 0,
      canSave: this.module._makro_can_save() !== 0,
    };
  }

  // The grid: every row, the heading row included, five strings each.
  table() {
    const m = this.module;
    const rows = [];
    const rowCount = m._makro_row_count();
    for (let row = 0; row < rowCount; ++row) {
      const cells = [];
      for (let column = 0; column < 5; ++column) {
        m._makro_cell(column, row);
        cells.push(this.codec.decode(this.outBytes()));
      }
      rows.push(cells);
    }
    return { rows, macroCount: m._makro_macro_count() };
  }

  // A view of the bytes the last entry handed out, valid until the next
  // entry (or the memory's growth). Addresses and sizes are unsigned: the
  // memory may pass 2 GiB, and WebAssembly hands 32 bits to JavaScript as
  // signed numbers.
  outBytes() {
    const m = this.module;
    const at = m._makro_out_data() >>> 0;
    return m.HEAPU8.subarray(at, at + (m._makro_out_size() >>> 0));
  }

  outText() {
    return this.codec.decode(this.outBytes());
  }

  // Puts `bytes` into the byte inbox; false when the memory has no room.
  putBytes(bytes) {
    const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    const at = this.module._makro_inbox_bytes(view.length) >>> 0;
    if (at === 0 && view.length > 0) return false;
    this.module.HEAPU8.set(view, at);
    return true;
  }

  // Puts the UTF-16 units of `text` into the unit inbox; false when the
  // memory has no room.
  putText(text) {
    const at = this.module._makro_inbox_units(text.length) >>> 0;
    if (at === 0 && text.length > 0) return false;
    const units = this.module.HEAPU16;
    const first = at / 2;
    for (let i = 0; i < text.length; ++i) units[first + i] = text.charCodeAt(i);
    return true;
  }

  reply(result, extra) {
    return Object.assign({ outcome: kOutcomes[result] }, this.states(), extra);
  }

  outOfMemory() {
    return this.reply(3, this.table());
  }

  ready() {
    return this.reply(0, Object.assign(this.table(), {
      maxTextBytes: this.maxTextBytes,
      cp1250: this.characters.slice(),
    }));
  }

  load(bytes) {
    const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (view.length > this.maxTextBytes) return this.reply(1, {});
    if (!this.putBytes(view)) return this.outOfMemory();
    const result = this.module._makro_load();
    if (result !== 0) return result === 3 ? this.outOfMemory() : this.reply(result, {});
    return this.reply(0, Object.assign({ inputText: this.outText() }, this.table()));
  }

  inputChanged() {
    this.module._makro_input_changed();
    return this.reply(0, {});
  }

  collect(inputText) {
    if (!this.putText(inputText)) return this.outOfMemory();
    if (this.module._makro_collect() !== 0) return this.outOfMemory();
    const outputText = this.outText();
    return this.reply(0, Object.assign({ outputText }, this.table()));
  }

  expand() {
    const result = this.module._makro_expand();
    if (result === 3) return this.outOfMemory();
    if (result !== 0) return this.reply(result, {});
    return this.reply(0, { outputText: this.outText() });
  }

  skeleton(inputText) {
    if (!this.putText(inputText)) return this.outOfMemory();
    if (this.module._makro_skeleton() !== 0) return this.outOfMemory();
    return this.reply(0, { inputText: this.outText() });
  }

  output() {
    if (this.module._makro_output() !== 0) return this.outOfMemory();
    return this.reply(0, { bytes: this.outBytes().slice() });
  }

  encode(text) {
    if (!this.putText(text)) return this.outOfMemory();
    if (this.module._makro_encode() !== 0) return this.outOfMemory();
    return this.reply(0, { bytes: this.outBytes().slice() });
  }

  decode(bytes) {
    return this.reply(0, { text: this.codec.decode(bytes) });
  }

  // Puts back a state that earlier replies described.
  restore({ rows, macroCount, outputText, canExpand, canSave }) {
    const m = this.module;
    if (m._makro_restore_table(rows.length, macroCount) !== 0) return this.outOfMemory();
    for (let row = 0; row < rows.length; ++row) {
      for (let column = 0; column < 5; ++column) {
        if (!this.putText(rows[row][column]) || m._makro_restore_cell(column, row) !== 0)
          return this.outOfMemory();
      }
    }
    if (!this.putText(outputText)) return this.outOfMemory();
    if (m._makro_restore_session(canExpand ? 1 : 0, canSave ? 1 : 0) !== 0)
      return this.outOfMemory();
    return this.reply(0, this.table());
  }
}
