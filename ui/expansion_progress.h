// The progress of a long expansion in the window: how many of the
// expansion's passes are done, with "Mégse" to cancel it (WorkProgress).
#pragma once

// ui
#include "ui/work_progress.h"

// engine
#include "engine/macro_expansion.h"

// std
#include <cstddef>
#include <functional>

namespace makro {

class ExpansionProgress : public WorkProgress {
 public:
  // The expansion, under the control it is given.
  using Expansion = std::function<ExpansionOutcome(const ExpansionControl& control)>;

  // "A makrók kifejtése folyik." and "Kész menetek: <passesDone> /
  // <passCount>" as the expansion tells how far it is.
  explicit ExpansionProgress(QWidget* window);

  // Runs `expansion`, bounded by `maxTextBytes`, on a thread of its own,
  // while this thread keeps the dialog drawn and answering: a cancel (or the
  // window's close request) stops the expansion at its next question. Its
  // last question, asked with passesDone equal to passCount before it keeps
  // its result, waits for this thread to see the events that came meanwhile,
  // so a cancel at any moment holds, and gives kCancelled. Rethrows here
  // what the expansion threw.
  [[nodiscard]] ExpansionOutcome Run(const Expansion& expansion, std::size_t maxTextBytes);
};

}  // namespace makro
