// The progress of a long expansion in the window: how many of the
// expansion's passes are done, with "Mégse" to cancel it (WorkProgress).
#pragma once

// ui
#include "ui/work_progress.h"

namespace makro {

class ExpansionProgress : public WorkProgress {
 public:
  // "A makrók kifejtése folyik." and "Kész menetek: <passesDone> /
  // <passCount>" as KeepGoing(passesDone, passCount) is asked.
  explicit ExpansionProgress(QWidget* window);
};

}  // namespace makro
