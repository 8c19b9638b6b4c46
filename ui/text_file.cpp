#include "text_file.h"

// ui
#include "file_error.h"
#include "special_file.h"

// Qt
#include <QFile>
#include <QSaveFile>

// std
#include <cerrno>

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

// Opens `fileName` without waiting: a FIFO would hold the window until some
// other program opened its other end. The descriptor then blocks as usual.
int OpenWithoutWaiting(const QString& fileName, int flags) {
  const int fd = ::open(QFile::encodeName(fileName).constData(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0)
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Writes `bytes` into a device or FIFO as it is: renaming a temporary file
// over it, as for a regular file, would put a plain file where it was.
void WriteInPlace(const QString& fileName, std::string_view bytes) {
  const Descriptor file(OpenWithoutWaiting(fileName, O_WRONLY | O_TRUNC));
  if (file.Get() < 0)
    throw FileCreateError(fileName);
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      throw FileWriteError(fileName, written < 0 ? errno : 0);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::string ReadTextFile(const QString& fileName) {
  const Descriptor file(OpenWithoutWaiting(fileName, O_RDONLY));
  struct stat status {};
  if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    throw FileOpenError(fileName);

  // Read straight into a string of the file's size, so a long file is held
  // once; a file that grows meanwhile is read on to its end, one that shrinks
  // is cut to what was there.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t size = 0;
  char chunk[1 << 16];
  for (;;) {
    const bool inPlace = size < bytes.size();
    char* const to = inPlace ? bytes.data() + size : chunk;
    const std::size_t room = inPlace ? bytes.size() - size : sizeof chunk;
    const ssize_t got = ::read(file.Get(), to, room);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw FileReadError(fileName);
    if (got == 0)
      break;
    if (!inPlace)
      bytes.append(chunk, static_cast<std::size_t>(got));
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

void WriteTextFile(const QString& fileName, std::string_view bytes) {
  if (IsSpecialFile(fileName)) {
    WriteInPlace(fileName, bytes);
    return;
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw FileCreateError(fileName);
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size || !file.commit()) {
    // The system's reason, as the failing write or flush left it; removing
    // the temporary file afterwards succeeds and keeps it.
    const int systemError = errno;
    throw FileWriteError(fileName, systemError);
  }
}

}  // namespace makro
