/*
 * Checks how the number of processors to use is worked out on Linux from a control group's quota,
 * the affinity mask and the machine's own count. Most tests pass literal file contents or numbers
 * to functions that take them as arguments, so no real control group is needed. Text that sets no
 * limit, or does not read as one, must give nullopt, which PlannedProcessors takes as unknown.
 * Only the last test asks about the live process, narrowing its affinity for a moment.
 */
#include "system/processor_budget.h"

#include <gtest/gtest.h>

// std
#include <optional>
#include <string>

// POSIX
#include <sched.h>

namespace makro {
namespace {

struct QuotaCase {
  const char* name;
  const char* cpuMax;
  std::optional<unsigned> processors;
};

// The quota is divided by the period and rounded up: 150000 / 100000 is 1.5 and gives 2, while
// 1000 / 100000 still gives 1. The format is strict, with exactly one blank between the two
// fields.
TEST(ProcessorBudget, QuotaAsProcessors) {
  const QuotaCase kCases[] = {
      // Limits.
      {"one processor", "100000 100000\n", 1},
      {"half a processor is still one", "50000 100000\n", 1},
      {"one and a half keep two busy", "150000 100000\n", 2},
      {"four whole", "400000 100000\n", 4},
      {"another period", "20000 10000\n", 2},
      {"a sliver", "1000 100000\n", 1},
      {"no line end", "300000 100000", 3},
      // No limit, or nothing that reads as one.
      {"no limit", "max 100000\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"one field", "100000\n", std::nullopt},
      {"period 0", "100000 0\n", std::nullopt},
      {"a sign", "-100000 100000\n", std::nullopt},
      {"trailing words", "100000 100000 x\n", std::nullopt},
      {"two blanks", "100000  100000\n", std::nullopt},
      {"past 64 bits", "99999999999999999999 100000\n", std::nullopt},
  };
  for (const QuotaCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProcessorsOfQuota(c.cpuMax), c.processors);
  }
}

// Here quota and period come as two separate texts, and a quota of -1 means no limit. Rounding is
// the same: 250000 / 100000 is 2.5 and gives 3.
TEST(ProcessorBudget, OlderQuotaAsProcessors) {
  EXPECT_EQ(ProcessorsOfCfsQuota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(ProcessorsOfCfsQuota("100000\n", "100000\n"), 1u);
  EXPECT_EQ(ProcessorsOfCfsQuota("250000\n", "100000\n"), 3u);
  EXPECT_EQ(ProcessorsOfCfsQuota("50000", "100000"), 1u);
  EXPECT_EQ(ProcessorsOfCfsQuota("100000\n", ""), std::nullopt);
  EXPECT_EQ(ProcessorsOfCfsQuota("", "100000\n"), std::nullopt);
  EXPECT_EQ(ProcessorsOfCfsQuota("100000\n", "0\n"), std::nullopt);
}

struct GroupCase {
  const char* name;
  const char* procSelfCgroup;
  // An empty name selects the unified hierarchy, the line that starts with "0::".
  const char* controller;
  // The root group is an empty string, which is distinct from nullopt, the answer when no line
  // matches.
  std::optional<std::string> group;
};

// Controller names must match whole entries of the comma-separated list: "cpu" is found in
// "cpuacct,cpu" but not in "cpuset". Likewise the hierarchy number must be exactly 0, so "10::/x"
// does not count as unified.
TEST(ProcessorBudget, GroupFromTheProcessFile) {
  const GroupCase kCases[] = {
      // The unified hierarchy.
      {"unified only", "0::/user.slice/run.scope\n", "", "/user.slice/run.scope"},
      {"after the old hierarchies", "2:cpuacct:/\n1:cpu:/a\n0::/b/c\n", "", "/b/c"},
      {"the root", "0::/\n", "", ""},
      {"a trailing slash", "0::/b/\n", "", "/b"},
      {"no line end", "0::/b", "", "/b"},
      {"old hierarchies only", "1:cpu:/a\n", "", std::nullopt},
      {"a 0 of an old one", "10::/x\n", "", std::nullopt},
      {"not a path", "0::b\n", "", std::nullopt},
      {"empty", "", "", std::nullopt},
      // The older hierarchy of the processors.
      {"cpu alone", "2:cpuacct:/x\n1:cpu:/a\n0::/b\n", "cpu", "/a"},
      {"cpu among others", "4:cpu,cpuacct:/a/b\n0::/\n", "cpu", "/a/b"},
      {"cpu last", "4:cpuacct,cpu:/a\n", "cpu", "/a"},
      {"cpuacct is not cpu", "2:cpuacct:/x\n3:cpuset:/y\n", "cpu", std::nullopt},
      {"its root", "1:cpu:/\n", "cpu", ""},
      {"unified only, no cpu", "0::/b\n", "cpu", std::nullopt},
      {"a line without colons", "garbage\n1:cpu:/a\n", "cpu", "/a"},
  };
  for (const GroupCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GroupOf(c.procSelfCgroup, c.controller), c.group);
  }
}

struct PlanCase {
  const char* name;
  std::optional<unsigned> affinity;
  std::optional<unsigned> quota;
  unsigned hardware;
  unsigned planned;
};

// The smaller of affinity and quota wins, and the machine's count matters only when both are
// unknown. A quota of 40 on 15 processors therefore stays 40, and the result is at least 1 even
// when the count is 0.
TEST(ProcessorBudget, FewestOfWhatIsKnown) {
  const PlanCase kCases[] = {
      {"one processor to run on", 1, std::nullopt, 15, 1},
      {"a quota below the affinity", 8, 2, 15, 2},
      {"an affinity below the quota", 3, 6, 15, 3},
      {"nothing known but the machine", std::nullopt, std::nullopt, 15, 15},
      {"a quota alone", std::nullopt, 4, 15, 4},
      {"more than the machine by quota", std::nullopt, 40, 15, 40},
      {"nothing known at all", std::nullopt, std::nullopt, 0, 1},
  };
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlannedProcessors(c.affinity, c.quota, c.hardware), c.planned);
  }
}

TEST(ProcessorBudget, OneProcessorToRunOnIsOne) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  // Processor 0 may be outside the mask, so the first allowed one is searched for; a running
  // thread has at least one, which ends the loop.
  while (!CPU_ISSET(first, &before))
    ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  // The answer is stored and the old mask restored before anything is checked, so a wrong answer
  // does not leave later tests pinned to one processor.
  const unsigned usable = UsableProcessors();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usable, 1u);
  // And back on every processor it had, at most those (a quota may cut it).
  EXPECT_GE(UsableProcessors(), 1u);
  EXPECT_LE(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace makro
