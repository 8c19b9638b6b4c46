// The output file as the front of an expansion: what the expansion hands
// over is written at once, so that a long result is never held whole.
#pragma once

#include "cli/output_file.h"

// engine
#include "engine/text_sink.h"

// Qt
#include <QString>

// std
#include <span>
#include <string_view>

namespace makro::cli {

// Writes to `file`, opened on a temporary file (OutputFile::GoesByTemporaryFile),
// which can start over with the expansion. A failure is kept, and every
// piece after it goes nowhere: the run tells it once the expansion is done,
// where it would have told a failure to write the whole text.
class OutputFront final : public TextSink {
 public:
  explicit OutputFront(OutputFile& file) : file_(file) {}

  void Take(std::span<const std::string_view> pieces) override;
  void StartAgain() override;

  // Whether a write failed; `Error()` then says why, as OutputFile does.
  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] const QString& Error() const { return error_; }

 private:
  OutputFile& file_;
  bool failed_ = false;
  QString error_;
};

}  // namespace makro::cli
