#include "system/byte_file.h"

#include "system/in_place_write.h"
#include "system/page_release.h"
#include "system/processor_budget.h"
#include "system/write_fault.h"

// std
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// POSIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace makro {
namespace {

// How much of a replacement is written before the disk is given it, while
// the rest is still coming: the flush before the rename then has only the
// tail left to wait for. A shorter file is flushed all at the end.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

// Renaming over a file frees its pages in the system's cache, ~8 ms for
// 64 MiB, on the way to the end of the run. A file replaced by a rename that
// is at least this long is dropped from the cache beforehand, on a thread of
// its own while the new content is written: its bytes stay on the disk, so a
// replacement that fails leaves it only uncached.
constexpr std::uint64_t kUncachedAheadBytes = std::uint64_t{8} << 20;

// A file descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int Get() const { return fd_; }

 private:
  int fd_;
};

ByteFileError Failure(ByteFileFault fault, ByteFileStep step, int systemError = 0,
                      ByteFileLeft left = ByteFileLeft::kKept) {
  return ByteFileError{fault, step, left, systemError};
}

ByteFileFault ReadFault(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return ByteFileFault::kNotFound;
    case EACCES:
    case EPERM:
      return ByteFileFault::kNoPermission;
    case EISDIR:
      return ByteFileFault::kIsFolder;
    default:
      return ByteFileFault::kSystem;
  }
}

// Why a new file (the temporary one, or a new target) could not be made.
ByteFileFault NewFileFault(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return ByteFileFault::kNoFolder;
    case EACCES:
    case EPERM:
    case EROFS:
      return ByteFileFault::kNoFolderPermission;
    case ENOSPC:
    case EDQUOT:
      return ByteFileFault::kNoSpace;
    default:
      return ByteFileFault::kSystem;
  }
}

// Why an existing file could not be opened for writing.
ByteFileFault OpenForWritingFault(int systemError) {
  switch (systemError) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ByteFileFault::kNoPermission;
    case ENXIO:  // a FIFO without a reader
    case EAGAIN:
      return ByteFileFault::kNotWritableNow;
    case EISDIR:
      return ByteFileFault::kIsFolder;
    case ENOENT:
    case ENOTDIR:
      return ByteFileFault::kNoFolder;
    default:
      return ByteFileFault::kSystem;
  }
}

// While it lives, a write of this thread to a pipe or FIFO whose reader went
// away fails with EPIPE and raises no SIGPIPE, which would end the program
// (the window, that does not ignore it): the signal is held back on this
// thread, and one that the write raised is taken off before it is let go.
class QuietPipe {
 public:
  QuietPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    sigset_t pending;
    wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~QuietPipe() {
    sigset_t pending;
    if (!wasPending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      while (::sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t before_{};
  bool wasPending_ = false;
};

// Writes all of `pieces`, one after the other, to `fd`; the errno of the
// failure, 0 for none, or -1 when the descriptor took no byte and gave no
// reason. Many pieces go in one write: the system then takes a long run of
// the file at a time.
int WriteAllOf(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  vectors.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
  while (!pieces.empty()) {
    vectors.clear();
    std::size_t taken = 0;
    for (; taken < pieces.size() && vectors.size() < IOV_MAX; ++taken) {
      if (!pieces[taken].empty())
        vectors.push_back({const_cast<char*>(pieces[taken].data()), pieces[taken].size()});
    }
    std::size_t first = 0;
    while (first < vectors.size()) {
      const ssize_t written =
          ::writev(fd, vectors.data() + first, static_cast<int>(vectors.size() - first));
      if (written < 0 && errno == EINTR)
        continue;
      if (written < 0)
        return errno;
      if (written == 0)
        return -1;
      // Past the vectors written whole, into the one written in part.
      auto left = static_cast<std::size_t>(written);
      while (first < vectors.size() && left >= vectors[first].iov_len)
        left -= vectors[first++].iov_len;
      if (left > 0) {
        vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
        vectors[first].iov_len -= left;
      }
    }
    pieces = pieces.subspan(taken);
  }
  return 0;
}

// WriteAllOf of one piece.
int WriteAll(int fd, std::string_view bytes) {
  return WriteAllOf(fd, std::span<const std::string_view>(&bytes, 1));
}

// A long file is read on several threads, each its share of it: most of the
// time goes into the system handing out the string's fresh pages, one fault
// each, which threads do side by side; the copy itself is quick. Past four
// threads the faults only wait on one another in the kernel, and a share
// below a few MiB does not pay for a thread.
constexpr std::size_t kLeastShare = std::size_t{4} << 20;
constexpr unsigned kMostReadThreads = 4;

// Calls work(0) ... work(count - 1), each on a thread of its own but the
// first, which the caller takes; what no thread can be started for is done
// by the caller too.
template <typename Work>
void OnThreads(unsigned count, const Work& work) {
  std::vector<std::thread> helpers;
  unsigned started = 1;
  try {
    for (; started < count; ++started)
      helpers.emplace_back([&work, started] { work(started); });
  } catch (const std::system_error&) {
  }
  for (unsigned share = started; share < count; ++share)
    work(share);
  work(0);
  for (std::thread& helper : helpers)
    helper.join();
}

// Reads the `count` bytes of the regular file `fd` from `from` into `bytes`,
// sized to them, on `threads` threads; the file's position stays where it
// was. Returns how many bytes were there (fewer when the file shrank) and
// sets `error` to the errno of a failed read, else to 0.
std::size_t ReadShared(int fd, off_t from, std::size_t count, unsigned threads, std::string& bytes,
                       int& error) {
  static const auto kPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  bytes.clear();
  bytes.reserve(count);
  // The shares meet at page bounds of the buffer, so that no page is faulted
  // in by two threads.
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t share = (count / threads + kPage - 1) / kPage * kPage;
  std::vector<std::size_t> bounds(threads + 1, count);
  bounds[0] = 0;
  for (unsigned i = 1; i < threads; ++i)
    bounds[i] = std::min<std::size_t>(count, (start + i * share) / kPage * kPage - start);
  // The pages are made present first; resizing then only clears them. Where
  // the system cannot, they are faulted in as they are written.
  OnThreads(threads, [&](unsigned i) {
    (void)MakePagesPresent(bytes.data() + bounds[i], bounds[i + 1] - bounds[i]);
  });
  bytes.resize(count);
  std::vector<std::size_t> got(threads, 0);
  std::vector<int> errors(threads, 0);
  OnThreads(threads, [&](unsigned i) {
    const std::size_t length = bounds[i + 1] - bounds[i];
    while (got[i] < length) {
      const std::size_t at = bounds[i] + got[i];
      const ssize_t more = ::pread(fd, bytes.data() + at, length - got[i], from + off_t(at));
      if (more < 0 && errno == EINTR)
        continue;
      if (more < 0)
        errors[i] = errno;
      if (more <= 0)
        break;
      got[i] += static_cast<std::size_t>(more);
    }
  });
  // The file ends where the first share does that was not read whole.
  for (unsigned i = 0; i < threads; ++i) {
    error = errors[i];
    if (error != 0 || got[i] < bounds[i + 1] - bounds[i])
      return bounds[i] + got[i];
  }
  return count;
}

// How many threads share the reading of `expected` bytes: 1 for a short file.
unsigned ReadThreads(std::size_t expected) {
  const std::size_t shares = expected / kLeastShare;
  if (shares < 2)
    return 1;
  return static_cast<unsigned>(
      std::min<std::size_t>({shares, kMostReadThreads, UsableProcessors()}));
}

ByteFileError ReadFailure(int error) {
  return Failure(error == EISDIR ? ByteFileFault::kIsFolder : ByteFileFault::kSystem,
                 ByteFileStep::kRead, error);
}

// Reads `fd` to its end into `bytes`. `expected` bytes, the length of a
// regular file from its position `from`, are read straight into a string of
// that size, so a long file is held once. Whatever follows (a stream, a file
// that grew) is read on into pieces of growing size, joined once at the end.
// No more than one byte past `maxBytes` is read, so a stream that passes the
// bound is refused as soon as it does, holding no more than the bound and
// one piece.
ByteFileError ReadToEnd(int fd, off_t from, std::size_t expected, std::size_t maxBytes,
                        std::string& bytes) {
  constexpr std::size_t kFirstPiece = std::size_t{64} << 10;
  constexpr std::size_t kLargestPiece = std::size_t{16} << 20;
  std::size_t size = 0;
  if (const unsigned threads = ReadThreads(expected); threads > 1) {
    int error = 0;
    size = ReadShared(fd, from, expected, threads, bytes, error);
    if (error != 0)
      return ReadFailure(error);
    // Read on from there as from a file read so far.
    if (::lseek(fd, from + off_t(size), SEEK_SET) < 0)
      return ReadFailure(errno);
  } else {
    bytes.assign(expected, '\0');
  }
  std::vector<std::string> pieces;
  std::size_t filled = 0;  // of the last piece
  for (;;) {
    const bool inPlace = size < bytes.size();
    if (!inPlace && (pieces.empty() || filled == pieces.back().size())) {
      const std::size_t last = pieces.empty() ? 0 : pieces.back().size();
      pieces.emplace_back(std::clamp(2 * last, kFirstPiece, kLargestPiece), '\0');
      filled = 0;
    }
    char* const to = inPlace ? bytes.data() + size : pieces.back().data() + filled;
    // Near the bound, enough to tell a stream that passes it, and no more.
    const std::size_t left = maxBytes - size;
    const std::size_t free = inPlace ? bytes.size() - size : pieces.back().size() - filled;
    const ssize_t got = ::read(fd, to, left < free ? left + 1 : free);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return ReadFailure(errno);
    if (got == 0)
      break;
    const auto more = static_cast<std::size_t>(got);
    if (more > left)
      return Failure(ByteFileFault::kTooLarge, ByteFileStep::kRead);
    size += more;
    if (!inPlace)
      filled += more;
  }
  // A file that shrank is cut to what was there.
  if (size <= bytes.size()) {
    bytes.resize(size);
    return {};
  }
  // Joined into a string of the exact size.
  std::string whole;
  whole.reserve(size);
  whole.append(bytes);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    whole.append(pieces[i], 0, i + 1 < pieces.size() ? pieces[i].size() : filled);
  bytes.swap(whole);
  return {};
}

// Reads the open `fd`, whose kind `status` gives, by `rules`.
ByteFileError ReadDescriptor(int fd, const struct stat& status, const ReadRules& rules,
                             std::string& bytes) {
  if (S_ISDIR(status.st_mode))
    return Failure(ByteFileFault::kIsFolder, ByteFileStep::kOpen);
  if (!S_ISREG(status.st_mode)) {
    if (rules.onlyRegular)
      return Failure(ByteFileFault::kNotRegular, ByteFileStep::kOpen);
    return ReadToEnd(fd, 0, 0, rules.maxBytes, bytes);
  }
  // What is left from the descriptor's position: all of a file opened here,
  // the rest of one redirected to standard input.
  const off_t position = std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0);
  const off_t left = status.st_size - position;
  const auto expected = static_cast<std::size_t>(left > 0 ? left : 0);
  if (expected > rules.maxBytes)
    return Failure(ByteFileFault::kTooLarge, ByteFileStep::kOpen);
  return ReadToEnd(fd, position, expected, rules.maxBytes, bytes);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with every symbolic link followed, or `path` itself when that
// cannot be found out.
std::string Resolved(const std::string& path) {
  char* const resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return path;
  std::string result(resolved);
  ::free(resolved);
  return result;
}

// Where writing through `path`, a link to nothing yet, makes the file: the
// name its links lead to, each taken from the folder of the link. `path`
// itself when it is no link.
std::string DanglingLinkTarget(const std::string& path) {
  std::string name = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
      return name;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
      return name;
    target.resize(static_cast<std::size_t>(length));
    name = target[0] == '/' ? target : FolderOf(name) + '/' + target;
  }
  return name;
}

// The full name, with every link followed, that a file not there yet would
// be made under through `path`; empty when its folder does not exist.
std::string NewFileName(const std::string& path) {
  const std::string target = DanglingLinkTarget(path);
  const std::size_t slash = target.rfind('/');
  const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
  char* const folder = ::realpath(FolderOf(target).c_str(), nullptr);
  if (folder == nullptr)
    return {};
  std::string result(folder);
  ::free(folder);
  return result + '/' + leaf;
}

bool MayWrite(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// A name beside `target` that no file has yet, as in "out.ki.Xq3z9a".
std::string TemporaryName(const std::string& target) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::minstd_rand generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = target + '.';
  for (int i = 0; i < 6; ++i)
    name.push_back(kLetters[pick(generator)]);
  return name;
}

}  // namespace

ByteFileError ReadWholeFile(const std::string& path, const ReadRules& rules, std::string& bytes) {
  // Without O_NONBLOCK, opening a FIFO waits until some other program opens
  // its other end; reading a regular file never waits either way.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (rules.onlyRegular ? O_NONBLOCK : 0);
  const Descriptor file(::open(path.c_str(), flags));
  if (file.Get() < 0) {
    const int error = errno;
    return Failure(ReadFault(error), ByteFileStep::kOpen, error);
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    const int error = errno;
    return Failure(ByteFileFault::kSystem, ByteFileStep::kOpen, error);
  }
  return ReadDescriptor(file.Get(), status, rules, bytes);
}

ByteFileError ReadWholeStream(int fd, std::size_t maxBytes, std::string& bytes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    return Failure(ReadFault(error), ByteFileStep::kOpen, error);
  }
  return ReadDescriptor(fd, status, ReadRules{.onlyRegular = false, .maxBytes = maxBytes}, bytes);
}

ByteFileError WriteToStream(int fd, std::string_view bytes) {
  const int error = WriteAll(fd, bytes);
  if (error == 0)
    return {};
  return Failure(error < 0 ? ByteFileFault::kSystem : WriteFault(error), ByteFileStep::kWrite,
                 error < 0 ? 0 : error, ByteFileLeft::kUnknown);
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
  AwaitUncaching();
  inPlace_.reset();  // puts the old content back unless committed
  RemoveTemporary();
  if (fd_ >= 0)
    ::close(fd_);
}

ByteFileError FileReplacement::Open(std::optional<std::uint64_t> finalSize) {
  finalSize_ = finalSize;
  failure_ = OpenTarget();
  return failure_;
}

ByteFileError FileReplacement::ChooseRoute(Route& route, struct stat& status) {
  targetExists_ = false;
  if (::stat(path_.c_str(), &status) != 0) {
    const int error = errno;
    if (error != ENOENT)
      return Failure(NewFileFault(error), ByteFileStep::kCreate, error, ByteFileLeft::kNotCreated);
    // A link to nothing yet: the file it names is made, and the link kept.
    target_ = DanglingLinkTarget(path_);
    route = Route::kNewFile;
    return {};
  }
  if (S_ISDIR(status.st_mode))
    return Failure(ByteFileFault::kIsFolder, ByteFileStep::kCreate);
  targetExists_ = true;
  target_ = path_;
  if (!S_ISREG(status.st_mode)) {
    route = Route::kStream;
    return {};
  }
  target_ = Resolved(path_);
  // Checked here, since renaming over a read-only file in a writable folder
  // would succeed.
  if (!MayWrite(target_, W_OK)) {
    const int error = errno;
    return Failure(OpenForWritingFault(error), ByteFileStep::kCreate, error);
  }
  // Root passes the check above for any file; a file that its permissions
  // keep from everybody is meant to stay as it is.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Failure(ByteFileFault::kReadOnly, ByteFileStep::kCreate);
  const bool renameKeepsIdentity = status.st_nlink == 1 && status.st_uid == ::geteuid() &&
                                   MayWrite(FolderOf(target_), W_OK | X_OK);
  route = renameKeepsIdentity ? Route::kReplaced : Route::kInPlace;
  return {};
}

ByteFileError FileReplacement::OpenTarget() {
  Route route = Route::kNewFile;
  struct stat status {};
  if (const ByteFileError refused = ChooseRoute(route, status); refused.Failed())
    return refused;
  switch (route) {
    case Route::kNewFile:
      return OpenTemporary(nullptr);
    case Route::kReplaced:
      return OpenTemporary(&status);
    case Route::kInPlace:
      return OpenInPlace();
    case Route::kStream:
      break;
  }
  return OpenStream();
}

bool FileReplacement::GoesByTemporaryFile() {
  Route route = Route::kNewFile;
  struct stat status {};
  return !ChooseRoute(route, status).Failed() &&
         (route == Route::kNewFile || route == Route::kReplaced);
}

ByteFileError FileReplacement::Restart() {
  if (failure_.Failed())
    return failure_;
  // A file written in place or a stream has nothing to start over with:
  // cutting it would lose the old content, or not take back what a reader
  // took.
  if (temporary_.empty())
    failure_ = WriteFailure(EINVAL);
  else if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
    failure_ = WriteFailure(errno);
  written_ = 0;
  handedToDisk_ = 0;
  reserved_ = 0;
  return failure_;
}

ByteFileError FileReplacement::OpenInPlace() {
  // Read too: the old bytes are copied before they are overwritten.
  fd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    const int error = errno;
    // Writing was allowed a moment ago, so what is refused is the reading.
    const ByteFileFault fault =
        error == EACCES ? ByteFileFault::kNotReadable : OpenForWritingFault(error);
    return Failure(fault, ByteFileStep::kCreate, error);
  }
  inPlace_ = std::make_unique<InPlaceWrite>(fd_, static_cast<std::uint64_t>(status.st_size),
                                            finalSize_, FolderOf(target_));
  return {};
}

ByteFileError FileReplacement::OpenStream() {
  // Opened without waiting, so that a FIFO without a reader fails at once;
  // the writes then block as usual.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    const int error = errno;
    struct stat status {};
    const bool fifo = ::stat(target_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    const ByteFileFault fault =
        fifo && error == ENXIO ? ByteFileFault::kNoReader : OpenForWritingFault(error);
    return Failure(fault, ByteFileStep::kCreate, error);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return {};
}

ByteFileError FileReplacement::OpenTemporary(const struct stat* existing) {
  for (int attempt = 0; fd_ < 0; ++attempt) {
    // Made and registered with the signals held, so that no signal falls
    // between the two and leaves the file behind.
    const HeldSignals held;
    temporary_ = TemporaryName(target_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      temporary_.clear();
      if (error != EEXIST || attempt == 100)
        return Failure(NewFileFault(error), ByteFileStep::kCreate, error,
                       existing ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated);
      continue;
    }
    if (!temporaryOnSignal_.Register(temporary_)) {
      RemoveTemporary();
      return Failure(ByteFileFault::kSystem, ByteFileStep::kCreate, ENAMETOOLONG,
                     existing ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated);
    }
  }
  if (finalSize_ && *finalSize_ > 0 &&
      ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(*finalSize_)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    // A full disk is told before the content is written.
    const ByteFileError failure = WriteFailure(errno);
    return failure;
  }
  if (existing == nullptr)
    return {};
  // The replacement takes the file's permissions and group. Where it cannot,
  // the file is written in place, which keeps them.
  struct stat made {};
  const bool same = ::fchmod(fd_, existing->st_mode & 07777) == 0 && ::fstat(fd_, &made) == 0 &&
                    (made.st_gid == existing->st_gid || ::fchown(fd_, -1, existing->st_gid) == 0);
  if (!same) {
    RemoveTemporary();
    return OpenInPlace();
  }
  if (static_cast<std::uint64_t>(existing->st_size) >= kUncachedAheadBytes)
    UncacheAhead(*existing);
  return {};
}

void FileReplacement::UncacheAhead(const struct stat& existing) {
  // Read-only, and only the very file that is to be replaced: a file that
  // may not be read, or another one put under the name meanwhile, keeps its
  // pages to the rename.
  const int old = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (old < 0)
    return;
  struct stat status {};
  if (::fstat(old, &status) != 0 || status.st_dev != existing.st_dev ||
      status.st_ino != existing.st_ino) {
    ::close(old);
    return;
  }
  try {
    uncacher_ = std::thread([old] {
      (void)::posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
      ::close(old);
    });
  } catch (const std::system_error&) {
    ::close(old);
  }
}

void FileReplacement::AwaitUncaching() {
  if (uncacher_.joinable())
    uncacher_.join();
}

ByteFileError FileReplacement::Append(std::string_view piece) {
  return AppendAll(std::span<const std::string_view>(&piece, 1));
}

ByteFileError FileReplacement::AppendAll(std::span<const std::string_view> pieces) {
  if (failure_.Failed())
    return failure_;
  int error = 0;
  if (inPlace_) {
    for (const std::string_view piece : pieces) {
      failure_ = inPlace_->Append(piece);
      if (failure_.Failed())
        break;
    }
    return failure_;
  }
  if (temporary_.empty()) {
    const QuietPipe quiet;
    for (const std::string_view piece : pieces) {
      if ((error = WriteAll(fd_, piece)) != 0)
        break;
    }
  } else {
    std::uint64_t bytes = 0;
    for (const std::string_view piece : pieces)
      bytes += piece.size();
    error = ReserveFor(bytes);
    if (error == 0)
      error = WriteAllOf(fd_, pieces);
    written_ += bytes;
    if (error == 0 && written_ - handedToDisk_ >= kWritebackStep) {
      // Only a start, which may fail unseen: the flush in Commit() still
      // makes it all durable, and tells any failure.
      (void)::sync_file_range(fd_, off_t(handedToDisk_), off_t(written_ - handedToDisk_),
                              SYNC_FILE_RANGE_WRITE);
      handedToDisk_ = written_;
    }
  }
  if (error != 0)
    failure_ = WriteFailure(error < 0 ? 0 : error);
  return failure_;
}

int FileReplacement::ReserveFor(std::size_t bytes) {
  if (finalSize_ || !reserving_ || written_ + bytes <= reserved_)
    return 0;
  // A step at a time, as a content of a length told up front is reserved
  // whole: the writes then find their blocks on the disk, and a full disk is
  // met before the bytes that would not fit are written.
  constexpr std::uint64_t kStep = std::uint64_t{32} << 20;
  const std::uint64_t needed = written_ + bytes;
  std::uint64_t upTo = (needed + kStep - 1) / kStep * kStep;
  for (;;) {
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, off_t(reserved_), off_t(upTo - reserved_)) == 0)
      break;
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
      reserving_ = false;
      return 0;
    }
    // A disk without room for the step may still have it for the bytes.
    if (errno != ENOSPC || upTo == needed)
      return errno;
    upTo = needed;
  }
  reserved_ = upTo;
  return 0;
}

void FileReplacement::ReleaseReservedBeyond() {
  if (reserved_ <= written_)
    return;
  // The disk's blocks past the end are of no use: a truncation to the
  // length the file has gives them back. Failing to only keeps them for the
  // file.
  if (::ftruncate(fd_, off_t(written_)) != 0)
    return;
  reserved_ = written_;
}

ByteFileError FileReplacement::Commit() {
  if (failure_.Failed())
    return failure_;
  ReleaseReservedBeyond();
  if (inPlace_) {
    failure_ = inPlace_->Commit();
    inPlace_.reset();
    ::close(fd_);
    fd_ = -1;
    return failure_;
  }
  // Flushed before the rename, so that after a crash the name holds either
  // the old content or the whole new one.
  const bool flushed = temporary_.empty() || ::fsync(fd_) == 0;
  int error = flushed ? 0 : errno;
  if (::close(fd_) != 0 && error == 0)
    error = errno;
  fd_ = -1;
  AwaitUncaching();
  if (error == 0 && !temporary_.empty()) {
    const HeldSignals held;
    if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
      temporaryOnSignal_.Drop();
      temporary_.clear();
    } else {
      error = errno;
    }
  }
  if (error != 0)
    failure_ = WriteFailure(error);
  return failure_;
}

ByteFileError FileReplacement::WriteFailure(int systemError) {
  ByteFileLeft left = ByteFileLeft::kUnknown;
  if (!temporary_.empty())
    left = targetExists_ ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated;
  RemoveTemporary();
  return Failure(systemError == 0 ? ByteFileFault::kSystem : WriteFault(systemError),
                 ByteFileStep::kWrite, systemError, left);
}

void FileReplacement::RemoveTemporary() {
  if (temporary_.empty())
    return;
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  const HeldSignals held;
  ::unlink(temporary_.c_str());
  temporaryOnSignal_.Drop();
  temporary_.clear();
}

bool WouldWriteTheSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  const bool aExists = ::stat(first.c_str(), &a) == 0;
  const bool bExists = ::stat(second.c_str(), &b) == 0;
  if (aExists && bExists)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && S_ISREG(a.st_mode);
  if (aExists || bExists)
    return false;
  const std::string aNew = NewFileName(first);
  return !aNew.empty() && aNew == NewFileName(second);
}

ByteFileError WriteWholeFile(const std::string& path, std::span<const std::string_view> pieces) {
  std::uint64_t size = 0;
  for (const std::string_view piece : pieces)
    size += piece.size();
  FileReplacement file(path);
  ByteFileError error = file.Open(size);
  for (const std::string_view piece : pieces) {
    if (error.Failed())
      return error;
    error = file.Append(piece);
  }
  return error.Failed() ? error : file.Commit();
}

ByteFileError WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteWholeFile(path, std::span<const std::string_view>(&bytes, 1));
}

}  // namespace makro
