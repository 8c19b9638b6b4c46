#include "system/in_place_write.h"

#include "system/write_fault.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace makro {
namespace {

// Pieces of the old content are copied through a buffer of this size.
constexpr std::size_t kCopyStep = std::size_t{1} << 20;

// Writes all of `bytes` to `fd` at `offset`; the errno of the failure, or 0.
int WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return errno;
    if (written == 0)
      return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return 0;
}

// Copies the bytes [from, to) of `in` to the same places of `out`. Returns 0,
// or the errno, with `readFailed` telling which side gave it.
int CopyRange(int in, int out, std::uint64_t from, std::uint64_t to, bool& readFailed) {
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kCopyStep)));
  while (from < to) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kCopyStep));
    const ssize_t got = ::pread(in, buffer.data(), want, static_cast<off_t>(from));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      readFailed = true;
      return got < 0 ? errno : EIO;  // the file is shorter than it said
    }
    if (const int error = WriteAllAt(out, {buffer.data(), static_cast<std::size_t>(got)}, from);
        error != 0) {
      readFailed = false;
      return error;
    }
    from += static_cast<std::uint64_t>(got);
  }
  return 0;
}

// A file without a name in `folder`, open for reading and writing, or -1 with
// errno set.
int UnnamedFileIn(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return fd;
  // A file system without O_TMPFILE: a named file, unlinked at once. The
  // name is registered in between, so no signal leaves it behind.
  const HeldSignals held;
  std::string name = folder + "/.makro-copy.XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0)
    return -1;
  RemovedOnSignal removed;
  (void)removed.Register(name);
  ::unlink(name.c_str());
  return named;
}

}  // namespace

InPlaceWrite::InPlaceWrite(int fd, std::uint64_t oldSize, std::optional<std::uint64_t> finalSize,
                           std::string folder)
    : fd_(fd), oldSize_(oldSize), finalSize_(finalSize), folder_(std::move(folder)) {}

InPlaceWrite::~InPlaceWrite() {
  if (!finished_)
    (void)Fail(ByteFileFault::kSystem, 0);
}

ByteFileError InPlaceWrite::Append(std::string_view piece) {
  if (failure_.Failed())
    return failure_;
  if (!held_)
    held_.emplace();
  const std::uint64_t end = written_ + piece.size();
  if (ByteFileError error = Reserve(end); error.Failed())
    return error;
  if (ByteFileError error = KeepOld(end); error.Failed())
    return error;
  if (const int error = WriteAllAt(fd_, piece, written_); error != 0)
    return Fail(WriteFault(error), error);
  written_ = end;
  return {};
}

ByteFileError InPlaceWrite::Commit() {
  if (failure_.Failed())
    return failure_;
  if (!held_)
    held_.emplace();
  if (written_ < oldSize_) {
    if (ByteFileError error = KeepOld(oldSize_); error.Failed())
      return error;
    if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
      const int error = errno;
      return Fail(WriteFault(error), error);
    }
  }
  DropReservationPast(written_);
  if (::fsync(fd_) != 0) {
    const int error = errno;
    return Fail(WriteFault(error), error);
  }
  Finish();
  return {};
}

ByteFileError InPlaceWrite::Reserve(std::uint64_t end) {
  if (!mayReserve_ || end <= reserved_)
    return {};
  const std::uint64_t upTo = std::max(end, finalSize_.value_or(0));
  // Kept to the file's size: the file shows no new byte until one is written.
  int result;
  do {
    result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                         static_cast<off_t>(upTo - reserved_));
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    reserved_ = upTo;
    return {};
  }
  const int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) {
    mayReserve_ = false;
    return {};
  }
  // A reservation cut short may have taken some room past the end: given
  // back with the rest when the old content is put back.
  reserved_ = upTo;
  return Fail(WriteFault(error), error);
}

ByteFileError InPlaceWrite::KeepOld(std::uint64_t end) {
  const std::uint64_t upTo = std::min(end, oldSize_);
  if (upTo <= kept_)
    return {};
  if (copyFd_ < 0) {
    if (ByteFileError error = MakeCopyFile(); error.Failed())
      return error;
  }
  bool readFailed = false;
  if (const int error = CopyRange(fd_, copyFd_, kept_, upTo, readFailed); error != 0) {
    // The file's own read failing is the device's fault; the copy's write, the
    // copy's (its folder full, as a rule).
    return Fail(readFailed ? WriteFault(error) : ByteFileFault::kNoCopy, error);
  }
  kept_ = upTo;
  return {};
}

ByteFileError InPlaceWrite::MakeCopyFile() {
  const char* const fromEnvironment = std::getenv("TMPDIR");
  const std::string temporary =
      fromEnvironment != nullptr && fromEnvironment[0] == '/' ? fromEnvironment : "/tmp";
  int error = 0;
  for (const std::string& folder : {temporary, folder_}) {
    copyFd_ = UnnamedFileIn(folder);
    if (copyFd_ >= 0)
      break;
    error = errno;
  }
  if (copyFd_ >= 0)
    return {};
  return Fail(ByteFileFault::kNoCopy, error);
}

ByteFileError InPlaceWrite::Fail(ByteFileFault fault, int systemError) {
  if (finished_)
    return failure_;
  const bool putBack = PutBack();
  failure_ =
      ByteFileError{fault, ByteFileStep::kWrite,
                    putBack ? ByteFileLeft::kKept : ByteFileLeft::kPartlyWritten, systemError};
  Finish();
  return failure_;
}

bool InPlaceWrite::PutBack() {
  const bool touched = written_ > 0 || held_.has_value();
  bool whole = true;
  if (kept_ > 0) {
    bool readFailed = false;
    whole = CopyRange(copyFd_, fd_, 0, kept_, readFailed) == 0;
  }
  // Cut what the new content added past the old end, and give back the room
  // reserved past it.
  if (touched && whole)
    whole = ::ftruncate(fd_, static_cast<off_t>(oldSize_)) == 0;
  DropReservationPast(oldSize_);
  if (touched && whole)
    whole = ::fsync(fd_) == 0;
  return whole;
}

void InPlaceWrite::DropReservationPast(std::uint64_t size) {
  if (reserved_ <= size)
    return;
  (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size),
                    static_cast<off_t>(reserved_ - size));
  reserved_ = size;
}

void InPlaceWrite::Finish() {
  finished_ = true;
  if (copyFd_ >= 0)
    ::close(copyFd_);
  copyFd_ = -1;
  // Last: a signal noted meanwhile ends the process now, with the file whole.
  held_.reset();
}

}  // namespace makro
