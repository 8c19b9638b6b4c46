#include "system/mapped_file.h"

// std
#include <atomic>
#include <csignal>
#include <cstdint>

// POSIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace makro {

namespace {

// The one range the bus-error handler mends: a run maps one input. Lock-free
// atomics, since the handler reads them.
std::atomic<char*> gMappedBegin{nullptr};
std::atomic<std::size_t> gMappedSize{0};
std::atomic<bool> gMappedBroken{false};
struct sigaction gEarlierBusHandler {};

void OnBusError(int signal, siginfo_t* info, void* context) {
  char* const begin = gMappedBegin.load();
  auto* const at = static_cast<char*>(info->si_addr);
  if (begin != nullptr && at >= begin && at < begin + gMappedSize.load()) {
    static const auto kPageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto page = reinterpret_cast<std::uintptr_t>(at) / kPageBytes * kPageBytes;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(begin) + gMappedSize.load();
    // Zeros in place of the file's missing pages, from the one read on: the
    // read that failed is done again on them, and so are those to come.
    // mmap is async-signal-safe in effect: one system call.
    if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      gMappedBroken.store(true);
      return;
    }
  }
  // Not the mapping's: what would have happened without this handler.
  if ((gEarlierBusHandler.sa_flags & SA_SIGINFO) != 0 &&
      gEarlierBusHandler.sa_sigaction != nullptr) {
    gEarlierBusHandler.sa_sigaction(signal, info, context);
    return;
  }
  if (gEarlierBusHandler.sa_handler != SIG_DFL && gEarlierBusHandler.sa_handler != SIG_IGN &&
      gEarlierBusHandler.sa_handler != nullptr) {
    gEarlierBusHandler.sa_handler(signal);
    return;
  }
  // Ends the process as it would have: held until this handler returns,
  // for a fault and a signal sent alike.
  ::signal(SIGBUS, SIG_DFL);
  ::raise(SIGBUS);
}

bool GuardMapping(char* begin, std::size_t size) {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGBUS, &action, &gEarlierBusHandler) != 0)
    return false;
  gMappedBroken.store(false);
  gMappedSize.store(size);
  gMappedBegin.store(begin);
  return true;
}

}  // namespace

std::shared_ptr<const MappedFile> MappedFile::Map(const std::string& path, std::size_t leastBytes,
                                                  std::size_t mostBytes) {
  // One mapping at a time is guarded; a second one is read instead.
  if (gMappedBegin.load() != nullptr)
    return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return nullptr;
  struct stat status {};
  void* mapped = MAP_FAILED;
  std::size_t size = 0;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    size = static_cast<std::size_t>(status.st_size);
    if (size >= leastBytes && size <= mostBytes)
      mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  }
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  auto* const begin = static_cast<char*>(mapped);
  if (!GuardMapping(begin, size)) {
    ::munmap(mapped, size);
    ::close(fd);
    return nullptr;
  }
  // The descriptor stays open to tell whether the file has been shortened.
  return std::shared_ptr<const MappedFile>(new MappedFile(fd, begin, size));
}

MappedFile::~MappedFile() {
  gMappedBegin.store(nullptr);
  gMappedSize.store(0);
  ::munmap(begin_, size_);
  ::close(fd_);
  ::sigaction(SIGBUS, &gEarlierBusHandler, nullptr);
}

bool MappedFile::Intact() const {
  if (gMappedBroken.load())
    return false;
  struct stat status {};
  return ::fstat(fd_, &status) == 0 && static_cast<std::size_t>(status.st_size) >= size_;
}

}  // namespace makro
