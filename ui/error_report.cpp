#include "ui/error_report.h"

// ui
#include "ui/message_box.h"

// engine
#include "engine/length_limit_error.h"

// Qt
#include <QMessageBox>
#include <QPushButton>

// std
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace makro {
namespace {

bool reporting = false;

QString ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Nincs elég memória a művelethez.");
  } catch (const LengthLimitError& e) {
    return e.Limit() == LengthLimit::kMacroTableRow
               ? QStringLiteral("A makrótábla egy sora elérné a 4 GiB-ot.")
               : QStringLiteral("A kifejtett szöveg egy darabja elérné a 4 GiB-ot.");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Ismeretlen hiba történt.");
  }
}

// True when the user chose to go on.
bool AskToGoOn(const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message);
  box.setInformativeText(QStringLiteral("Folytatja a program futását, vagy befejezi a programot?"));
  // The letters are none of the window's own (F, G, S, B, V): a user who
  // presses one of those here, to try the failed step again, must not end
  // the program and lose the output. Neither stands under a letter whose
  // descender would hide the underline.
  QPushButton* goOn = box.addButton(QStringLiteral("F&olytatás"), QMessageBox::AcceptRole);
  QPushButton* end = box.addButton(QStringLiteral("B&efejezés"), QMessageBox::RejectRole);
  // Enter goes on even when the end button has the focus: ending loses the
  // output, going on loses nothing.
  end->setAutoDefault(false);
  box.setDefaultButton(goOn);
  box.setEscapeButton(end);
  box.exec();
  return box.clickedButton() == goOn;
}

// Ends the process without unwinding a stack that an error has left
// half-done; nothing the program holds needs finishing.
[[noreturn]] void EndAtOnce() {
  std::fflush(nullptr);
  std::_Exit(EXIT_SUCCESS);
}

}  // namespace

void ReportError(const std::exception_ptr& error) {
  if (reporting)
    EndAtOnce();
  reporting = true;
  const bool goOn = AskToGoOn(ErrorMessage(error));
  reporting = false;
  if (!goOn)
    EndAtOnce();
}

}  // namespace makro
