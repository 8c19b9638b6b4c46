// --trace: the text after every expansion pass, on standard error.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/makro_run.h"

namespace makro::cli::testing {
namespace {

struct Case {
  const char* name;
  QStringList arguments;
  std::string expectedOut;
  std::string expectedTrace;
};

TEST(MakroTrace, ReportsEveryPass) {
  const Case kCases[] = {
      // M1's body calls M2, which the second pass expands.
      {"two passes",
       {"--trace", Fixture("two_macros.be")},
       "a (b <y> )\r\n",
       "pass 1: M1\na (b !!M2!! y )\r\npass 2: M2\na (b <y> )\r\n"},
      // A pass text without a final line break gets one LF in the report,
      // not in the output.
      {"raw text without line break",
       {"--trace", "--raw", Fixture("lf_header.be")},
       "x ",
       "pass 1: M\nx \n"},
      {"collection only has no passes",
       {"--trace", "--collect-only", Fixture("two_macros.be")},
       "a !!M1!! b\r\n",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunOutcome run = RunMakro(c.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.expectedOut);
    EXPECT_EQ(run.err, c.expectedTrace);
  }
}

}  // namespace
}  // namespace makro::cli::testing
