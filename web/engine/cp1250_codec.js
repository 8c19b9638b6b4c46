// Code page 1250 on the JavaScript side, from the table the engine gives
// (the UTF-16 unit of each of the 256 bytes), so that the page and the
// worker convert exactly as the engine does.
"use strict";

// { decode(bytes) -> string, encode(text) -> Uint8Array, fits(text) -> boolean }
// over `characters` (256 UTF-16 units). A character the code page cannot
// hold encodes as "?", one "?" for a character outside the basic plane.
function makeCodec(characters) {
  const toUnit = Uint16Array.from(characters);
  const toByte = new Int16Array(0x10000).fill(-1);
  for (let b = 0; b < 256; ++b) toByte[toUnit[b]] = b;
  const question = 0x3f;
  // Longer texts go through the decoder in pieces, which keeps the UTF-16
  // copy of a long text small.
  const piece = 1 << 20;
  const utf16 = new TextDecoder("utf-16le");

  // The browser's own decoder of the code page, where it has one that gives
  // every byte the table's character (the WHATWG one does): several times
  // quicker on a long text than the loop below.
  let native = null;
  try {
    const all = Uint8Array.from({ length: 256 }, (_, b) => b);
    const candidate = new TextDecoder("windows-1250");
    const text = candidate.decode(all);
    if (text.length === 256 && Array.from(text).every((c, b) => c.charCodeAt(0) === toUnit[b]))
      native = candidate;
  } catch (error) {
    native = null;  // no such decoder here
  }

  function decode(bytes) {
    const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    if (native) return native.decode(view);
    const units = new Uint16Array(Math.min(view.length, piece));
    const parts = [];
    for (let at = 0; at < view.length; at += piece) {
      const end = Math.min(view.length, at + piece);
      for (let i = at; i < end; ++i) units[i - at] = toUnit[view[i]];
      parts.push(utf16.decode(units.subarray(0, end - at)));
    }
    return parts.join("");
  }

  function encode(text) {
    const bytes = new Uint8Array(text.length);
    let size = 0;
    for (let i = 0; i < text.length; ++i) {
      const unit = text.charCodeAt(i);
      const byte = toByte[unit];
      if (byte >= 0) {
        bytes[size++] = byte;
        continue;
      }
      bytes[size++] = question;
      const high = (unit & 0xfc00) === 0xd800;
      if (high && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) ++i;
    }
    return size === bytes.length ? bytes : bytes.slice(0, size);
  }

  function fits(text) {
    for (let i = 0; i < text.length; ++i) {
      if (toByte[text.charCodeAt(i)] < 0) return false;
    }
    return true;
  }

  return { decode, encode, fits };
}
