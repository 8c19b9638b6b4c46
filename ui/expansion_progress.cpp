#include "ui/expansion_progress.h"

namespace makro {
namespace {

QString ExpansionLabel(std::int32_t passesDone, std::int32_t passCount) {
  return QStringLiteral("A makrók kifejtése folyik.\nKész menetek: %1 / %2")
      .arg(passesDone)
      .arg(passCount);
}

}  // namespace

ExpansionProgress::ExpansionProgress(QWidget* window)
    : WorkProgress(window, ExpansionLabel, true) {}

}  // namespace makro
