// What `makro --explain` writes: the session's notes as diagnostic lines,
// and under --trace the passes with their notes and marked texts.
#pragma once

// Qt
#include <QString>

#include "cli/pass_trace.h"
#include "session/working_session.h"

namespace makro::cli {

// The names a note's place is given for the run's two files.
struct NotedFileNames {
  QString input;   // the input file as named, or StandardInputName()
  QString output;  // the output file as named, or StandardOutputName()
};

// Writes every note of `explanation` to `out`, one DiagnosticLine each, its
// place named after the text it is in (note_lines.h), in the session's
// order: collection's, each pass's, then the calls left as text. With
// `passes` (--explain with --trace) each pass's notes come after its
// "pass N: NAME" line and before its text, which is marked (MarkedPassText)
// where the pass inserted a body. Stops writing at the first failed write,
// which `out` keeps.
//   the window's sample, -o minta.ki -> "minta.be:1:1: Definíció: ..." LF
//     "<1. menet>:1:6: 1. menet: ..." LF ... (a call left as text: "minta.ki:...")
void WriteExplanation(Explanation& explanation, const NotedFileNames& names, bool passes,
                      PassTrace& out);

}  // namespace makro::cli
