#include "cli/explanation_report.h"

#include "cli/note_lines.h"

// engine
#include "engine/expansion_notes.h"

// std
#include <cstddef>
#include <string>
#include <vector>

namespace makro::cli {

namespace {

QString PlaceName(const NotePlace& place, const NotedFileNames& names) {
  switch (place.text) {
    case NotedText::kInput:
      return names.input;
    case NotedText::kPassText:
      return PassTextName(place.pass);
    case NotedText::kOutput:
      return names.output;
  }
  return names.input;
}

}  // namespace

void WriteExplanation(Explanation& explanation, const NotedFileNames& names, bool passes,
                      PassTrace& out) {
  const std::vector<Note>& notes = explanation.notes.notes;
  std::size_t next = 0;
  // The lines go out in writes of some size: a long text has a note for
  // every call, and one write each would cost more than the run.
  constexpr std::size_t kWriteBytes = std::size_t{64} << 10;
  std::string lines;
  const auto writeWhile = [&](auto belongs) {
    for (; next < notes.size() && belongs(notes[next]) && !out.Status().Failed(); ++next) {
      const Note& note = notes[next];
      lines += DiagnosticLine(PlaceName(note.place, names), note.place.line, note.place.column,
                              note.text);
      if (lines.size() >= kWriteBytes) {
        out.Write(lines);
        lines.clear();
      }
    }
    out.Write(lines);
    lines.clear();
  };
  if (passes && explanation.expanded) {
    writeWhile([](const Note& note) { return note.place.text == NotedText::kInput; });
    std::vector<InsertedBytes> inserted;
    for (const PassRecord& pass : explanation.notes.passes) {
      if (out.Status().Failed())
        return;
      out.Heading(pass.row, pass.name);
      writeWhile([&pass](const Note& note) {
        return note.place.text == NotedText::kPassText && note.place.pass == pass.row;
      });
      inserted.clear();
      for (const CallRecord& call : pass.calls)
        inserted.push_back({call.inserted, call.insertedLength});
      out.Write(MarkedPassText(explanation.passTexts.After(pass.row), inserted));
    }
  }
  // Whatever the passes did not take, in the session's order.
  writeWhile([](const Note&) { return true; });
}

}  // namespace makro::cli
