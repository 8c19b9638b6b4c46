// Generated cases aimed at the places where an expansion joins texts: where
// an inserted body meets the text on either side of its call, where a call's
// arguments run on into what follows, and where a pass must tell one call
// among many names.
#pragma once

#include <string>
#include <vector>

#include "tests/differential/random_pieces.h"

namespace makro::differential {

// One or two texts of a few names whose pieces are glued together without
// separators most of the time: bodies that begin or end with "!", "!!" or
// half a call before text that begins with "!" or a name; a call whose
// closing "!!" opens the next one; runs of '!' of every length with the
// empty name among the names; names of 251 to 300 characters; bodies that
// call earlier, their own and later rows; now and then a long word or a
// long run of separators next to a call.
[[nodiscard]] std::vector<std::string> GenerateGluedCase(Random& random);

// A text of hundreds of definitions, many names defined more than once and
// many never, followed by lines dense with calls of names spread over the
// whole table; bodies call earlier, their own and later rows, and a few
// definitions stand between the lines, so that the cuts join text too.
[[nodiscard]] std::vector<std::string> GenerateLibraryCase(Random& random);

// A text of a few names whose calls stand apart, as in running text, over
// lines enough for several blocks; now and then a call is glued to its
// neighbours, a body makes a call from its argument, or a body's marks
// complete a call with the text beside it.
[[nodiscard]] std::vector<std::string> GenerateSpacedCase(Random& random);

}  // namespace makro::differential
