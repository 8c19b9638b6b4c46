// The engine's checks fire where a contract is broken: here two that a
// caller of the indexed text can break, which stop the program with what
// went wrong. Built only where the checks are on (MAKRO_ENGINE_CHECKS).
#include <gtest/gtest.h>

#include <string>

#include "engine/call_sites.h"
#include "engine/indexed_text.h"
#include "engine/macro_collection.h"
#include "engine/macro_table.h"

namespace makro {
namespace {

class EngineCheckDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child runs the test again from the start rather than from a fork
    // of a process whose sanitizers may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string rest;
    CollectMacros("!!DEF!! A\r\n<a>\r\n!!ENDDEF!!\r\n", table_, rest);
    ASSERT_EQ(table_.MacroCount(), 1);
  }

  MacroTable table_;
  const std::string text_ = "x !!A!! y\r\n";
};

TEST_F(EngineCheckDeathTest, APassOfARowNotInEffect) {
  const detail::CallNames names(table_);
  EXPECT_DEATH(
      {
        detail::IndexedText indexed(text_, table_, names);
        (void)indexed.Pass(2, {});
      },
      "engine check failed: a pass of a row not in effect");
}

TEST_F(EngineCheckDeathTest, AllPassesAtOnceAfterAPassByItself) {
  const detail::CallNames names(table_);
  EXPECT_DEATH(
      {
        detail::IndexedText indexed(text_, table_, names);
        (void)indexed.Pass(1, {});
        (void)indexed.PassAll({});
      },
      "engine check failed: all passes at once after a pass by itself");
}

}  // namespace
}  // namespace makro
