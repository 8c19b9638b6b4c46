// Texts the engine tests share.
"use strict";

const kSample =
  "!!DEF!! M1 #P\r\n| aaaa #P\r\n!!ENDDEF!!\r\n.... !!M1!! par !!M1!! p2 \r\n....\r\n";
const kSampleRest = ".... !!M1!! par !!M1!! p2 \r\n....\r\n";
const kSampleExpanded = ".... | aaaa par | aaaa p2 \r\n....\r\n";
const kSkeleton = "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";

// Macros R1 to R`depth`, each body calling the next macro `fan` times, and
// a text that calls R1: every pass multiplies the text by `fan`, so that the
// defaults pass the 256 MiB bound in the third pass of four, and a fan of 2
// over 30 passes makes an expansion that runs for a long time.
function runawayText(fan = 1000, depth = 4) {
  let text = "";
  for (let i = 1; i <= depth; ++i) {
    const body = i < depth ? `!!R${i + 1}!!`.repeat(fan) : "x";
    text += `!!DEF!! R${i}\r\n${body}\r\n!!ENDDEF!!\r\n`;
  }
  return text + "!!R1!!\r\n";
}

// `text` of code units below 256 as bytes (latin1), for expected bytes
// written as text.
function bytesOf(text) {
  return Uint8Array.from(Buffer.from(text, "latin1"));
}

module.exports = { kSample, kSampleRest, kSampleExpanded, kSkeleton, runawayText, bytesOf };
