// The processors the engine plans its threads for, in the page: one. The
// worker runs the engine on its own thread, and a page that is not isolated
// across origins (one opened from file:// never is) can start no more.
#include "system/processor_budget.h"

namespace makro {

unsigned UsableProcessors() {
  return 1;
}

}  // namespace makro
