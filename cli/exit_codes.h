// The exit statuses of `makro`.
#pragma once

namespace makro::cli {

// The text (or the help, or the version) was written in full.
inline constexpr int kExitSuccess = 0;

// A bad option or argument, an input that cannot be read, an output that
// cannot be written (the message says why), the table and the text named as
// one file, or a text too long for the machine's memory. Every output file
// holds its old content (or does not exist, as before).
inline constexpr int kExitBadInput = 2;

// The expansion stopped because its text would have grown past the bound
// (256 MiB): a macro that calls itself multiplies the text at every pass.
// The same when the input, its line ends made CR LF, would have. Nothing was
// written to an output file.
inline constexpr int kExitTooLarge = 3;

// The reader of standard output (or of standard error under --trace) went
// away before the end, as in `makro big.be | head -c1`. The command ends
// quietly with the status a shell shows for a program ended by SIGPIPE
// (128 + 13), so pipelines treat it like any other tool cut short that way.
inline constexpr int kExitClosedPipe = 141;

// A run that an ending signal (SIGINT, SIGTERM, SIGHUP...) stops ends by that
// signal, which a shell shows as 128 + its number, once every output file
// holds its old content or its new one whole (system/ending_signals.h).

}  // namespace makro::cli
