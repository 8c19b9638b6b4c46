// The default error report: what the user sees when an error escapes a
// handler.
#pragma once

// Qt
#include <QString>

// std
#include <exception>

namespace makro {

// What the user chose in the report.
enum class ReportChoice { kGoOn, kEnd };

// The Hungarian message for the error `error` holds: a FileError's own
// message, a note on exhausted memory, or the error's text.
[[nodiscard]] QString ErrorMessage(const std::exception_ptr& error);

// Shows `message` in a modal box with the application's title and the error
// symbol, asks whether to go on or to end the program, and returns the
// answer. Only the "go on" button goes on: ending, Esc and the close box all
// answer kEnd.
[[nodiscard]] ReportChoice ShowErrorReport(const QString& message);

}  // namespace makro
