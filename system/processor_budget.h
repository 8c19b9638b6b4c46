// How many processors this process can keep busy at once: the ones it may
// run on (its affinity, as `taskset` sets it) and the share of time its
// control group allows (a CPU quota, as containers and service managers set
// it), whichever is less. More threads than that only take turns.
#pragma once

// std
#include <optional>
#include <string>
#include <string_view>

namespace makro {

// The processors a control group's "cpu.max" content allows: its quota over
// its period, rounded up (a quota of one and a half processors still keeps a
// second one busy half the time), at least 1. No limit ("max", an empty or
// malformed content, a period of 0) is nullopt.
//   "max 100000" -> nullopt   "50000 100000" -> 1   "150000 100000" -> 2
[[nodiscard]] std::optional<unsigned> ProcessorsOfQuota(std::string_view cpuMax);

// The same from the older hierarchy's files "cpu.cfs_quota_us" (-1: no
// limit) and "cpu.cfs_period_us", both in microseconds.
//   "-1", "100000" -> nullopt   "250000", "100000" -> 3
[[nodiscard]] std::optional<unsigned> ProcessorsOfCfsQuota(std::string_view quotaUs,
                                                           std::string_view periodUs);

// The control group that "/proc/self/cgroup" names in the hierarchy of
// `controller` (its line "ID:LIST:PATH" whose comma-separated LIST holds
// it), or in the unified hierarchy for "" (its line "0::PATH"); the root as
// "", or nullopt when it names none.
//   ("1:cpu,cpuacct:/a\n0::/b\n", "cpu") -> "/a"   (same, "") -> "/b"   ("0::/\n", "") -> ""
[[nodiscard]] std::optional<std::string> GroupOf(std::string_view procSelfCgroup,
                                                 std::string_view controller);

// The processors to plan for from what is known: the fewest of `affinity`
// (processors the process may run on) and `quota` (ProcessorsOfQuota), each
// where known; `hardware` (the machine's count, 0 when unknown) when neither
// is; at least 1.
//   affinity 1, quota nullopt, hardware 15 -> 1
[[nodiscard]] unsigned PlannedProcessors(std::optional<unsigned> affinity,
                                         std::optional<unsigned> quota, unsigned hardware);

// PlannedProcessors for this process now: its affinity mask, and the lowest
// quota of its control group and of every group above it up to the root of
// what /sys/fs/cgroup shows, in the unified hierarchy and in the older one
// of the processors (/sys/fs/cgroup/cpu). A file that cannot be read, or
// reads wrong, counts as no limit.
[[nodiscard]] unsigned UsableProcessors();

}  // namespace makro
