#include "system/processor_budget.h"

// std
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <thread>

// POSIX
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace makro {

namespace {

// Where the unified control-group hierarchy is mounted, and the older one
// that holds the processors.
constexpr std::string_view kGroupRoot = "/sys/fs/cgroup";
constexpr std::string_view kCpuGroupRoot = "/sys/fs/cgroup/cpu";

std::string_view TrimmedLine(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::optional<std::uint64_t> Number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  return value;
}

// The first bytes of a small kernel file, or nullopt when it cannot be read.
// Bounded, and never waits: these files are made by the kernel as they are
// read, but a name can be anything on a strange system.
std::optional<std::string> SmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return std::nullopt;
  std::string text(4096, '\0');
  ssize_t got = -1;
  do {
    got = ::read(fd, text.data(), text.size());
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got < 0)
    return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::optional<unsigned> Fewer(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return std::min(*a, *b);
}

std::optional<unsigned> ProcessorsOfAffinity() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return std::nullopt;  // a machine of more processors than the set holds
  const int count = CPU_COUNT(&set);
  return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
}

// The lowest quota on the way from `group` up to the root of the hierarchy
// mounted at `root`, as `quotaIn` reads it from a group's folder: a group's
// limit holds for every group below it.
template <typename QuotaIn>
std::optional<unsigned> LowestQuota(std::string_view root, std::string group,
                                    const QuotaIn& quotaIn) {
  // A group outside this view of the hierarchy (in another namespace) shows
  // with "..": only the root of the view is then this process's to read.
  if (group.find("/..") != std::string::npos)
    group.clear();
  std::optional<unsigned> fewest;
  for (;;) {
    fewest = Fewer(fewest, quotaIn(std::string(root) + group));
    const std::size_t slash = group.rfind('/');
    if (group.empty() || slash == std::string::npos)
      return fewest;
    group.resize(slash);
  }
}

// The quota of the unified hierarchy, and of the older one where a system
// still keeps its processors there.
std::optional<unsigned> ProcessorsOfGroups() {
  const std::string own = SmallFile("/proc/self/cgroup").value_or("");
  const std::optional<unsigned> unified =
      LowestQuota(kGroupRoot, GroupOf(own, "").value_or(""), [](const std::string& folder) {
        const std::optional<std::string> cpuMax = SmallFile(folder + "/cpu.max");
        return cpuMax ? ProcessorsOfQuota(*cpuMax) : std::nullopt;
      });
  const std::optional<std::string> cpuGroup = GroupOf(own, "cpu");
  if (!cpuGroup)
    return unified;
  return Fewer(unified, LowestQuota(kCpuGroupRoot, *cpuGroup, [](const std::string& folder) {
                 const std::optional<std::string> quota = SmallFile(folder + "/cpu.cfs_quota_us");
                 const std::optional<std::string> period = SmallFile(folder + "/cpu.cfs_period_us");
                 return quota && period ? ProcessorsOfCfsQuota(*quota, *period) : std::nullopt;
               }));
}

}  // namespace

std::optional<unsigned> ProcessorsOfQuota(std::string_view cpuMax) {
  const std::string_view line = TrimmedLine(cpuMax);
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos)
    return std::nullopt;
  const std::optional<std::uint64_t> quota = Number(line.substr(0, blank));
  const std::optional<std::uint64_t> period = Number(line.substr(blank + 1));
  if (!quota || !period || *period == 0)
    return std::nullopt;  // "max", or nothing that reads as a limit
  const std::uint64_t whole = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::clamp<std::uint64_t>(whole, 1, UINT32_MAX));
}

std::optional<unsigned> ProcessorsOfCfsQuota(std::string_view quotaUs, std::string_view periodUs) {
  std::string cpuMax(TrimmedLine(quotaUs));
  cpuMax += ' ';
  cpuMax += TrimmedLine(periodUs);
  return ProcessorsOfQuota(cpuMax);
}

std::optional<std::string> GroupOf(std::string_view procSelfCgroup, std::string_view controller) {
  while (!procSelfCgroup.empty()) {
    const std::string_view line = TrimmedLine(procSelfCgroup);
    procSelfCgroup.remove_prefix(std::min(procSelfCgroup.size(), line.size() + 1));
    // "ID:CONTROLLERS:PATH"; the unified hierarchy is "0::PATH".
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos)
      continue;
    const std::string_view id = line.substr(0, first);
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    bool named = controller.empty() ? id == "0" && controllers.empty() : false;
    while (!controller.empty() && !controllers.empty() && !named) {
      const std::size_t comma = std::min(controllers.find(','), controllers.size());
      named = controllers.substr(0, comma) == controller;
      controllers.remove_prefix(std::min(controllers.size(), comma + 1));
    }
    if (!named)
      continue;
    std::string_view path = line.substr(second + 1);
    while (path.size() > 1 && path.back() == '/')
      path.remove_suffix(1);
    if (!path.starts_with('/'))
      return std::nullopt;
    return path == "/" ? std::string() : std::string(path);
  }
  return std::nullopt;
}

unsigned PlannedProcessors(std::optional<unsigned> affinity, std::optional<unsigned> quota,
                           unsigned hardware) {
  const std::optional<unsigned> known = Fewer(affinity, quota);
  return std::max(1u, known.value_or(hardware));
}

unsigned UsableProcessors() {
  return PlannedProcessors(ProcessorsOfAffinity(), ProcessorsOfGroups(),
                           std::thread::hardware_concurrency());
}

}  // namespace makro
