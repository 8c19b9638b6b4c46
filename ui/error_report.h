// The default error report: what the user sees when an error escapes a
// handler.
#pragma once

// std
#include <exception>

namespace makro {

// Shows the error `error` holds in a modal box with the application's title,
// the error symbol, its Hungarian message (a FileError's own, which names the
// file; a note on exhausted memory or on a text grown to the engine's 4 GiB; or
// the error's text) and the question whether to go on (Alt+O, or Enter
// wherever the focus is) or to end the program (Alt+E). Returns when the user
// goes on. Ending, Esc and the close box end the program at once with exit
// code 0, and so does an error reported while a report is showing, without a
// second one.
void ReportError(const std::exception_ptr& error);

}  // namespace makro
