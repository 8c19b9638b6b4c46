#include "system/byte_file.h"

// std
#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>
#include <vector>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace makro {
namespace {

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

ByteFileFault WriteFault(int systemError) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
      return ByteFileFault::kNoSpace;
    case EFBIG:
      return ByteFileFault::kFileSizeLimit;
    case EPIPE:
      return ByteFileFault::kReaderGone;
    default:
      return ByteFileFault::kSystem;
  }
}

// Writes all of `bytes` to `fd`; the errno of the failure, 0 for none, or -1
// when the descriptor took no byte and gave no reason.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return errno;
    if (written == 0)
      return -1;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Reads `fd` to its end into `bytes`. `expected` bytes are read straight into
// a string of that size, so a long file is held once. Whatever follows (a
// stream, a file that grew) is read on into pieces of growing size, joined
// once at the end. No more than one byte past `maxBytes` is read, so a stream
// that passes the bound is refused as soon as it does, holding no more than
// the bound and one piece.
ByteFileError ReadToEnd(int fd, std::size_t expected, std::size_t maxBytes, std::string& bytes) {
  constexpr std::size_t kFirstPiece = std::size_t{64} << 10;
  constexpr std::size_t kLargestPiece = std::size_t{16} << 20;
  bytes.assign(expected, '\0');
  std::size_t size = 0;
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
    if (got < 0) {
      const int error = errno;
      return Failure(error == EISDIR ? ByteFileFault::kIsFolder : ByteFileFault::kSystem,
                     ByteFileStep::kRead, error);
    }
    if (got == 0)
      break;
    const auto more = static_cast<std::size_t>(got);
    if (more > left)
      return Failure(ByteFileFault::kTooLarge, ByteFileStep::kRead);
    size += more;
    if (!inPlace)
      filled += more;
  }
  if (size == bytes.size())
    return {};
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
    return ReadToEnd(fd, 0, rules.maxBytes, bytes);
  }
  // What is left from the descriptor's position: all of a file opened here,
  // the rest of one redirected to standard input.
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  const off_t left = status.st_size - (position > 0 ? position : 0);
  const auto expected = static_cast<std::size_t>(left > 0 ? left : 0);
  if (expected > rules.maxBytes)
    return Failure(ByteFileFault::kTooLarge, ByteFileStep::kOpen);
  return ReadToEnd(fd, expected, rules.maxBytes, bytes);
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
  RemoveTemporary();
  if (fd_ >= 0)
    ::close(fd_);
}

ByteFileError FileReplacement::Open() {
  failure_ = OpenTarget();
  return failure_;
}

ByteFileError FileReplacement::OpenTarget() {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0) {
    const int error = errno;
    if (error != ENOENT)
      return Failure(NewFileFault(error), ByteFileStep::kCreate, error, ByteFileLeft::kNotCreated);
    // A link to nothing yet: writing through it creates the file it names,
    // and keeps the link.
    struct stat link {};
    target_ = path_;
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return OpenInPlace();
    return OpenTemporary(nullptr);
  }
  if (S_ISDIR(status.st_mode))
    return Failure(ByteFileFault::kIsFolder, ByteFileStep::kCreate);
  targetExists_ = true;
  if (!S_ISREG(status.st_mode)) {
    target_ = path_;
    return OpenInPlace();
  }
  target_ = Resolved(path_);
  // Checked here, since renaming over a read-only file in a writable folder
  // would succeed.
  if (!MayWrite(target_, W_OK)) {
    const int error = errno;
    return Failure(OpenForWritingFault(error), ByteFileStep::kCreate, error);
  }
  const bool renameKeepsIdentity = status.st_nlink == 1 && status.st_uid == ::geteuid() &&
                                   MayWrite(FolderOf(target_), W_OK | X_OK);
  if (!renameKeepsIdentity)
    return OpenInPlace();
  return OpenTemporary(&status);
}

ByteFileError FileReplacement::OpenInPlace() {
  // Opened without waiting, so that a FIFO without a reader fails at once;
  // the writes then block as usual.
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (targetExists_ ? 0 : O_CREAT);
  fd_ = ::open(target_.c_str(), flags, 0666);
  if (fd_ < 0) {
    const int error = errno;
    return Failure(OpenForWritingFault(error), ByteFileStep::kCreate, error,
                   targetExists_ ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated);
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
    if (::ftruncate(fd_, 0) != 0) {
      const int error = errno;
      return Failure(WriteFault(error), ByteFileStep::kWrite, error);
    }
    inPlaceRegular_ = true;
  }
  return {};
}

ByteFileError FileReplacement::OpenTemporary(const struct stat* existing) {
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = TemporaryName(target_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      temporary_.clear();
      if (error != EEXIST || attempt == 100)
        return Failure(NewFileFault(error), ByteFileStep::kCreate, error,
                       existing ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated);
    }
  }
  if (existing == nullptr)
    return {};
  // The replacement takes the file's permissions and group. Where it cannot,
  // the file is written in place, which keeps them.
  struct stat made {};
  const bool same = ::fchmod(fd_, existing->st_mode & 07777) == 0 && ::fstat(fd_, &made) == 0 &&
                    (made.st_gid == existing->st_gid || ::fchown(fd_, -1, existing->st_gid) == 0);
  if (same)
    return {};
  RemoveTemporary();
  return OpenInPlace();
}

ByteFileError FileReplacement::Append(std::string_view piece) {
  if (failure_.Failed())
    return failure_;
  const int error = WriteAll(fd_, piece);
  if (error != 0)
    failure_ = WriteFailure(error < 0 ? 0 : error);
  return failure_;
}

ByteFileError FileReplacement::Commit() {
  if (failure_.Failed())
    return failure_;
  // Flushed before the rename, so that after a crash the name holds either
  // the old content or the whole new one.
  const bool flushed = (temporary_.empty() && !inPlaceRegular_) || ::fsync(fd_) == 0;
  int error = flushed ? 0 : errno;
  if (::close(fd_) != 0 && error == 0)
    error = errno;
  fd_ = -1;
  if (error == 0 && !temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) == 0)
      temporary_.clear();
    else
      error = errno;
  }
  if (error != 0)
    failure_ = WriteFailure(error);
  return failure_;
}

ByteFileError FileReplacement::WriteFailure(int systemError) {
  ByteFileLeft left = ByteFileLeft::kUnknown;
  if (!temporary_.empty())
    left = targetExists_ ? ByteFileLeft::kKept : ByteFileLeft::kNotCreated;
  else if (inPlaceRegular_)
    left = ByteFileLeft::kPartlyWritten;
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
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

ByteFileError WriteWholeFile(const std::string& path, std::span<const std::string_view> pieces) {
  FileReplacement file(path);
  ByteFileError error = file.Open();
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
