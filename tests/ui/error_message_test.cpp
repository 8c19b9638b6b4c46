// The error report's message for each kind of error a handler can let out:
// the engine's and the standard library's errors speak no Hungarian, the
// report words them.

// ui
#include "tests/ui/window_driver.h"
#include "ui/error_report.h"

// engine
#include "engine/length_limit_error.h"

// std
#include <exception>
#include <new>
#include <stdexcept>

using namespace makro::testing;

// Hands one prepared exception at a time to the error report and compares the box's main text with
// the expected Hungarian sentence. The errors are made without being thrown, and the metatype
// declared here lets them travel through a QTest data column.
Q_DECLARE_METATYPE(std::exception_ptr)

class ErrorMessageTest : public QObject {
  Q_OBJECT

 private slots:
  void eachErrorIsWordedForTheUser_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("a macro table row of 4 GiB")
        << std::make_exception_ptr(makro::LengthLimitError(makro::LengthLimit::kMacroTableRow))
        << QStringLiteral("A makrótábla egy sora elérné a 4 GiB-ot.");
    QTest::newRow("a block of the expanded text of 4 GiB")
        << std::make_exception_ptr(makro::LengthLimitError(makro::LengthLimit::kExpandedTextBlock))
        << QStringLiteral("A kifejtett szöveg egy darabja elérné a 4 GiB-ot.");
    QTest::newRow("memory exhausted") << std::make_exception_ptr(std::bad_alloc())
                                      << QStringLiteral("Nincs elég memória a művelethez.");
    // The bytes C5 91 are "ő" in UTF-8, so this row fails if the error's text is decoded as
    // CP1250.
    QTest::newRow("any other error shows its own text")
        << std::make_exception_ptr(std::runtime_error("Hibás bájt: \xC5\x91"))
        << QStringLiteral("Hibás bájt: ő");
    // An int has no what() to show, so the report needs a fixed sentence for it.
    QTest::newRow("not a standard error")
        << std::make_exception_ptr(42) << QStringLiteral("Ismeretlen hiba történt.");
  }
  void eachErrorIsWordedForTheUser() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, message);
    SeenBox report;
    // The answer is arranged before the report opens, because the check for a seen box follows
    // ReportError at once, without waiting.
    GoOnFromNextReport(report);
    makro::ReportError(error);
    QVERIFY(report.seen);
    QCOMPARE(report.text, message);
  }
};

MAKRO_UI_TEST_MAIN(ErrorMessageTest)
#include "error_message_test.moc"
