#include "cli/output_front.h"

namespace makro::cli {

void OutputFront::Take(std::string_view piece) {
  if (!failed_)
    failed_ = !file_.Append(piece, error_);
}

void OutputFront::StartAgain() {
  if (!failed_)
    failed_ = !file_.Restart(error_);
}

}  // namespace makro::cli
