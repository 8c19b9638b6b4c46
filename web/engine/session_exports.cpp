// The working session as plain C entries for the page's JavaScript, in the
// worker that hosts the module (session.js wraps them).
//
// Texts come in through an inbox the caller fills in the module's memory, as
// bytes or as UTF-16 units, and go out through a view of bytes that stays
// valid until the next entry is called. Every entry that does work returns a
// Result; none lets an exception out, so memory that runs out in the middle of
// a step comes back as kOutOfMemory and the session goes on from what that
// step left, as the window's does after its error report.
#include <emscripten/emscripten.h>

// common
#include "common/cp1250_table.h"

// engine
#include "engine/expansion_limit.h"
#include "engine/line_rule.h"
#include "engine/macro_table.h"

// session
#include "session/working_session.h"

// std
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace makro {
namespace {

// Hands the progress of an expansion to the worker, through the function
// session.js puts on the module.
EM_JS(void, TellProgress, (std::int32_t passesDone, std::int32_t passCount),
      { Module["makroProgress"](passesDone, passCount); });

// What an entry did; the numbers are the ones session.js reads.
enum Result : int {
  kDone = 0,
  kTooLarge = 1,
  kCancelled = 2,
  kOutOfMemory = 3,
};

constexpr std::string_view kSkeleton = "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";

WorkingSession& Session() {
  static WorkingSession session;
  return session;
}

std::string inboxBytes;
std::u16string inboxUnits;
// What the last entry hands out, when it is not a view into the session.
std::string outbox;
std::string_view outView;
// The table a restore builds before it hands it to the session.
std::optional<MacroTable> restoring;

void HandOut(std::string text) {
  outbox = std::move(text);
  outView = outbox;
}

// The inbox's units in code page 1250; the inbox is emptied.
std::string TakeEncodedUnits() {
  std::string bytes = EncodeCp1250Units(inboxUnits);
  std::u16string().swap(inboxUnits);
  return bytes;
}

// Runs `step`, turning the memory running out into kOutOfMemory. A length
// past what a string or a table row may hold cannot be reached within the
// module's memory before the memory itself runs out, so it counts the same.
template <typename Step>
int Guarded(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::string().swap(inboxBytes);
  std::u16string().swap(inboxUnits);
  std::string().swap(outbox);
  outView = {};
  return kOutOfMemory;
}

}  // namespace
}  // namespace makro

using namespace makro;

extern "C" {

// Room for `bytes` input bytes, to be written by the caller before the entry
// that reads them; null when the memory has no room.
EMSCRIPTEN_KEEPALIVE char* makro_inbox_bytes(std::size_t bytes) {
  try {
    std::string().swap(inboxBytes);
    inboxBytes.resize(bytes);
    return inboxBytes.data();
  } catch (const std::exception&) {
    std::string().swap(inboxBytes);
    return nullptr;
  }
}

// Room for `units` UTF-16 units, as makro_inbox_bytes.
EMSCRIPTEN_KEEPALIVE char16_t* makro_inbox_units(std::size_t units) {
  try {
    std::u16string().swap(inboxUnits);
    inboxUnits.resize(units);
    return inboxUnits.data();
  } catch (const std::exception&) {
    std::u16string().swap(inboxUnits);
    return nullptr;
  }
}

// The bytes the last entry handed out, and their count.
EMSCRIPTEN_KEEPALIVE const char* makro_out_data() {
  return outView.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t makro_out_size() {
  return outView.size();
}

// The UTF-16 unit of each of the 256 bytes, the table every conversion uses.
EMSCRIPTEN_KEEPALIVE const char16_t* makro_cp1250_characters() {
  return Cp1250Characters().data();
}

EMSCRIPTEN_KEEPALIVE std::size_t makro_max_text_bytes() {
  return kMaxExpandedTextBytes;
}

// A file's bytes, in the byte inbox, loaded into the input box: hands out
// what the box then holds, and the session takes the load (no macro in
// effect, both later steps unavailable). A file past the bound, or one whose
// box text would pass it, is refused with kTooLarge and changes nothing.
EMSCRIPTEN_KEEPALIVE int makro_load() {
  return Guarded([] {
    if (inboxBytes.size() > kMaxExpandedTextBytes) {
      std::string().swap(inboxBytes);
      return kTooLarge;
    }
    // Lone line breaks can make the box's text up to twice the file.
    std::optional<std::string> input =
        Session().LoadedInput(std::exchange(inboxBytes, {}), kMaxExpandedTextBytes);
    if (!input)
      return kTooLarge;
    HandOut(std::move(*input));
    Session().InputLoaded();
    return kDone;
  });
}

// The input box changed.
EMSCRIPTEN_KEEPALIVE void makro_input_changed() {
  Session().InputChanged();
}

// Collects the input box's text, in the unit inbox; hands out the output.
EMSCRIPTEN_KEEPALIVE int makro_collect() {
  return Guarded([] {
    Session().Collect(TakeEncodedUnits());
    outView = Session().OutputText();
    return kDone;
  });
}

// Expands the output, as the window does: within the size bound, with
// the worker told the progress before each pass and now and then during one. On kDone hands out the
// output.
EMSCRIPTEN_KEEPALIVE int makro_expand() {
  return Guarded([] {
    ExpansionControl control;
    control.maxTextBytes = kMaxExpandedTextBytes;
    control.keepGoing = [](std::int32_t passesDone, std::int32_t passCount) {
      TellProgress(passesDone, passCount);
      return true;
    };
    switch (Session().Expand(control)) {
      case ExpansionOutcome::kDone:
        outView = Session().OutputText();
        return kDone;
      case ExpansionOutcome::kTooLarge:
        return kTooLarge;
      case ExpansionOutcome::kCancelled:
        return kCancelled;
    }
    return kCancelled;
  });
}

// "Makróséma" on the input box's text, in the unit inbox: hands out what the
// box then holds, the skeleton's lines before the text, the line rule over
// all of it.
EMSCRIPTEN_KEEPALIVE int makro_skeleton() {
  return Guarded([] {
    std::string text(kSkeleton);
    text.append(TakeEncodedUnits());
    HandOut(ShapeLines(text));
    Session().InputChanged();
    return kDone;
  });
}

// Hands out the output's bytes, what "Fájl&ba" writes.
EMSCRIPTEN_KEEPALIVE int makro_output() {
  return Guarded([] {
    outView = Session().OutputText();
    return kDone;
  });
}

// Hands out the unit inbox's text in code page 1250.
EMSCRIPTEN_KEEPALIVE int makro_encode() {
  return Guarded([] {
    HandOut(TakeEncodedUnits());
    return kDone;
  });
}

EMSCRIPTEN_KEEPALIVE int makro_can_expand() {
  return Session().CanExpand() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int makro_can_save() {
  return Session().CanSave() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE std::int32_t makro_row_count() {
  return Session().Table().RowCount();
}
EMSCRIPTEN_KEEPALIVE std::int32_t makro_macro_count() {
  return Session().Table().MacroCount();
}

// Hands out one cell of the table.
EMSCRIPTEN_KEEPALIVE void makro_cell(int column, std::int32_t row) {
  outView = Session().Table().Cell(column, row);
}

// A restore, in three steps: a table of `rowCount` rows of which the first
// `macroCount` after the heading are in effect; each cell from the unit
// inbox; then the output from the unit inbox and the two states, which puts
// the session back as it was.
EMSCRIPTEN_KEEPALIVE int makro_restore_table(std::int32_t rowCount, std::int32_t macroCount) {
  return Guarded([=] {
    restoring.emplace();
    for (std::int32_t i = 0; i < macroCount; ++i)
      restoring->AddMacroRow();
    restoring->SetRowCount(rowCount);
    return kDone;
  });
}
EMSCRIPTEN_KEEPALIVE int makro_restore_cell(int column, std::int32_t row) {
  return Guarded([=] {
    restoring->SetCell(column, row, TakeEncodedUnits());
    return kDone;
  });
}
EMSCRIPTEN_KEEPALIVE int makro_restore_session(int canExpand, int canSave) {
  return Guarded([=] {
    Session().Restore(std::move(*restoring), TakeEncodedUnits(), canExpand != 0, canSave != 0);
    restoring.reset();
    return kDone;
  });
}

}  // extern "C"
