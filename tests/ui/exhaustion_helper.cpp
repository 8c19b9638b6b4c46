// A stand-in for makrofeld in the memory exhaustion test. It starts the window
// as the program does and collects a runaway text (a macro that doubles the
// text at every pass), then lowers its address space limit to what it uses
// plus 128 MiB and expands: the engine's own allocation fails long before the
// size bound of 256 MiB. It answers the error report with "go on" and then
// runs the sample through the window, printing what it sees:
//   report: <the report's text>
//   output kept: yes|no
//   sample: expanded|wrong

// ui
#include "tests/ui/window_driver.h"

// Qt
#include <QFile>

// std
#include <cstdio>
#include <string>

// POSIX
#include <sys/resource.h>
#include <unistd.h>

using namespace makro::testing;

namespace {

// The address space this process uses now, in bytes: the first field of
// /proc/self/statm, in pages.
rlim_t AddressSpaceInUse() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    qFatal("cannot read /proc/self/statm");
  const qulonglong pages = statm.readAll().split(' ').value(0).toULongLong();
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int main(int argc, char* argv[]) {
  makro::MakroApplication application(argc, argv);
  makro::PrepareToolkit(application);
  const auto window = OpenWindow();

  std::string runaway;
  for (int i = 0; i < 40; ++i)
    runaway.append("!!DEF!! R\r\n!!R!!!!R!!\r\n!!ENDDEF!!\r\n");
  runaway.append("!!R!!\r\n");
  window->mmBe->SetText(runaway);
  Click(window->btFeldolg1);
  const std::string collected = window->mmKi->Text();

  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = AddressSpaceInUse() + (rlim_t{128} << 20);
  if (::setrlimit(RLIMIT_AS, &limit) != 0)
    qFatal("cannot lower the address space limit");

  SeenBox report;
  GoOnFromNextReport(report);
  Click(window->btFeldolg2);
  std::printf("report: %s\n", report.seen ? qPrintable(report.text) : "none");
  std::printf("output kept: %s\n", window->mmKi->Text() == collected ? "yes" : "no");

  window->mmBe->SetText(kSample);
  Click(window->btFeldolg1);
  Click(window->btFeldolg2);
  const bool expanded = window->mmKi->Text() == ".... | aaaa par | aaaa p2 \r\n....\r\n";
  std::printf("sample: %s\n", expanded ? "expanded" : "wrong");
  return 0;
}
