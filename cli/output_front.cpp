/*
 * Forwards pieces and restarts to the output file until one fails; a restart does not clear the
 * failure.
 */
#include "cli/output_front.h"

namespace makro::cli {

void OutputFront::Take(std::span<const std::string_view> pieces) {
  if (!failed_)
    failed_ = !file_.AppendAll(pieces, error_);
}

void OutputFront::StartAgain() {
  if (!failed_)
    failed_ = !file_.Restart(error_);
}

}  // namespace makro::cli
