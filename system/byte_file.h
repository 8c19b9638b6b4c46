// Reading and writing whole files as bytes, over POSIX: no code page, no line
// ends, nothing added or taken away. The window and the batch command share
// it; each words its own messages from a ByteFileError, which says what went
// wrong, at which step, and what became of the file.
#pragma once

#include "system/ending_signals.h"

// std
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

struct stat;

namespace makro {

class InPlaceWrite;

// Why a file operation failed.
enum class ByteFileFault {
  kNone,
  kNotFound,            // reading: there is no such file
  kNoFolder,            // writing: the folder that would hold the file does not exist
  kIsFolder,            // the name is a folder's
  kNotRegular,          // reading: a device or FIFO where only a regular file will do
  kNoReader,            // writing: a FIFO that nobody reads
  kNotWritableNow,      // writing: a device that takes nothing now
  kNoPermission,        // the file may not be read, or written
  kReadOnly,            // writing: the file's permissions let nobody write it
  kNotReadable,         // writing in place: the file may be written but not read, so its
                        // old content cannot be kept until the new one is whole
  kNoCopy,              // writing in place: no copy of the old content could be made
                        // (the temporary folder is full or may not be written)
  kNoFolderPermission,  // writing a new file: its folder may not be written
  kTooLarge,            // reading: the file is larger than the caller's bound
  kNoSpace,             // writing: the disk, the quota or the device is full
  kFileSizeLimit,       // writing: the file would pass the system's size limit
  kReaderGone,          // writing: the reader of a pipe or FIFO went away
  kDeviceError,         // an input/output error of the disk or device (EIO)
  kSystem,              // any other failure; `systemError` tells which
};

// The step at which an operation failed. An open or create failure leaves the
// file as it was; a read or write failure happened after that.
enum class ByteFileStep { kOpen, kRead, kCreate, kWrite };

// What a failed write left of the file.
enum class ByteFileLeft {
  kKept,           // the file is as it was before (or nothing was written)
  kNotCreated,     // the file did not exist and still does not
  kPartlyWritten,  // written in place, and the old content could not be put back either
                   // (the device failed that too): part old, part new
  kUnknown,        // a device or FIFO: it may have taken some of the bytes
};

struct ByteFileError {
  ByteFileFault fault = ByteFileFault::kNone;
  ByteFileStep step = ByteFileStep::kOpen;
  ByteFileLeft left = ByteFileLeft::kKept;
  // The errno behind `fault`, or 0 where the failure is no system error
  // (a folder, a device, a size past the bound).
  int systemError = 0;

  [[nodiscard]] bool Failed() const { return fault != ByteFileFault::kNone; }
};

struct ReadRules {
  // Refuse anything but a regular file (kNotRegular): a device such as
  // /dev/zero may never end, and a FIFO is refused without waiting for a
  // writer to open it. When false, devices and FIFOs are read to their end, and
  // opening a FIFO waits for its writer.
  bool onlyRegular = true;
  // A file larger than this is refused (kTooLarge): a regular file before any
  // byte is read, a device or FIFO once it has given one byte more.
  std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

// Sets `bytes` to every byte of the file `path` (a name in the file system's
// own bytes), read to its end, and returns no fault; or returns why it could
// not, with `bytes` unspecified. A folder is kIsFolder. A regular file that
// grows while it is read is read on to its end; one that shrinks is cut to
// what was there. A long regular file is read on a few threads, each its
// share, where the process may run on several processors.
[[nodiscard]] ByteFileError ReadWholeFile(const std::string& path, const ReadRules& rules,
                                          std::string& bytes);

// As ReadWholeFile, from the open descriptor `fd` (standard input, say), to
// its end; more than `maxBytes` is kTooLarge.
[[nodiscard]] ByteFileError ReadWholeStream(int fd, std::size_t maxBytes, std::string& bytes);

// Writes all of `bytes` to the open descriptor `fd`, going on after short
// writes and interruptions. A closed pipe is kReaderGone, which needs SIGPIPE
// ignored (else the signal ends the process first).
[[nodiscard]] ByteFileError WriteToStream(int fd, std::string_view bytes);

// A file's new content, given piece by piece and put in place at the end, so
// that a failure or a signal leaves the old content or the new one, whole,
// and nothing beside it. Each way a name is written:
//
// - A regular file, or a new one, is normally replaced safely: the pieces go
//   to a temporary file beside it ("out.ki.Xq3z9a"), which Commit() flushes
//   and renames over it (keeping its permissions and group). Until then the
//   file is as it was, and a file that did not exist is not created. The
//   temporary file is removed on failure, with the object, and when an ending
//   signal (SIGINT, SIGTERM, SIGHUP...) ends the process.
// - A regular file whose identity a rename would break is written in place
//   instead: when it has more than one hard link (the other names would keep
//   the old content), when another user owns it (it would pass to the saving
//   user), or when its folder may not be written (no temporary file can be
//   made there). InPlaceWrite keeps its old bytes until the new ones are
//   whole, and puts them back on any failure and on an uncommitted end; the
//   ending signals wait meanwhile.
// - A name that is a symbolic link is followed: the file it leads to gets the
//   content by the rules above, and the link stays a link. A link to nothing
//   yet gets the file it names, made by the first rule.
// - A device or FIFO (/dev/null, /dev/full) is written as a stream, in place,
//   since renaming over it would put a plain file where it was. Its reader
//   takes the bytes as they come: a failure or a signal leaves it with what
//   it took so far (kUnknown), as any pipeline would; a signal is not held,
//   since the writes may wait on the reader. Opening it never waits: a FIFO
//   that nobody reads is kNoReader at once, and one whose reader goes away
//   is kReaderGone, SIGPIPE ignored or not.
// - An existing file that the user may not write is kNoPermission, and one
//   whose permissions let nobody write it (chmod a-w) is kReadOnly, even for
//   root, whom the system would let write it; either way it stays as it was.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Gets the file ready for the pieces: makes the temporary file, or opens
  // the file to be written in place. `finalSize`, when the caller knows the
  // content's length, is reserved on the disk first, so that a full disk is
  // met before any byte is written. Call once, first.
  [[nodiscard]] ByteFileError Open(std::optional<std::uint64_t> finalSize = std::nullopt);

  // Writes `piece` after the pieces before it. Once a write has failed, every
  // further call returns that failure and writes nothing. A long replacement
  // is handed to the disk as it comes, so that Commit() waits for its tail.
  [[nodiscard]] ByteFileError Append(std::string_view piece);
  // Append of `pieces`, one after the other, in as few writes as may be.
  [[nodiscard]] ByteFileError AppendAll(std::span<const std::string_view> pieces);

  // Puts the content in place: flushes it to the disk and renames the
  // temporary file over the target, or finishes the file written in place.
  // Call once, after Open() and the pieces succeeded.
  [[nodiscard]] ByteFileError Commit();

  // Whether Open() would write the pieces to a temporary file, now that the
  // target is as it is: it can then take them before their length is known
  // and start over (Restart). Changes nothing; call before Open().
  [[nodiscard]] bool GoesByTemporaryFile();

  // Drops the pieces written so far, so that the next one begins the
  // content. Only for a temporary file: on another way it fails, and the
  // file stays as it was.
  [[nodiscard]] ByteFileError Restart();

 private:
  // The ways Open() writes a target.
  enum class Route : std::uint8_t { kNewFile, kReplaced, kInPlace, kStream };

  // The way for the target as it is now, its status in `status`, or why it
  // is refused. Sets target_ and targetExists_.
  [[nodiscard]] ByteFileError ChooseRoute(Route& route, struct stat& status);
  [[nodiscard]] ByteFileError OpenTarget();
  [[nodiscard]] ByteFileError OpenInPlace();
  [[nodiscard]] ByteFileError OpenStream();
  // `existing` is the status of the file to be replaced, null for a new one.
  [[nodiscard]] ByteFileError OpenTemporary(const struct stat* existing);
  // Drops the temporary file: what a failure leaves is then known for sure.
  [[nodiscard]] ByteFileError WriteFailure(int systemError);
  void RemoveTemporary();
  // Reserves the blocks of a temporary file of untold length a step ahead of
  // the `bytes` about to be written; a system error, or 0.
  [[nodiscard]] int ReserveFor(std::size_t bytes);
  // Gives back what was reserved past the written end.
  void ReleaseReservedBeyond();
  // Drops the long file that the rename will replace, `existing`, from the
  // system's cache on a thread of its own; AwaitUncaching() waits for it.
  void UncacheAhead(const struct stat& existing);
  void AwaitUncaching();

  std::string path_;
  std::string target_;     // `path_` with its links followed
  std::string temporary_;  // empty unless writing to a temporary file
  RemovedOnSignal temporaryOnSignal_;
  std::optional<std::uint64_t> finalSize_;
  int fd_ = -1;
  std::uint64_t written_ = 0;       // to the temporary file
  std::uint64_t handedToDisk_ = 0;  // of it, whose writeback has been started
  // Of a temporary file whose length was not told: how much of it has its
  // blocks reserved, and whether the file system takes reservations.
  std::uint64_t reserved_ = 0;
  bool reserving_ = true;
  bool targetExists_ = false;
  std::unique_ptr<InPlaceWrite> inPlace_;  // null unless a regular file is written in place
  ByteFileError failure_;
  std::thread uncacher_;  // joinable while UncacheAhead's work may still run
};

// Whether writing `first` and `second` by the rules of FileReplacement would
// put both contents into one regular file, so that the one written last
// would be all that is left: the same file by another name (a link, a hard
// link, "./out" for "out"), or the same new file. Devices and FIFOs take two
// contents one after the other and are never the same in this sense.
//   "out.ki", "./out.ki" -> true     "/dev/null", "/dev/null" -> false
[[nodiscard]] bool WouldWriteTheSameFile(const std::string& first, const std::string& second);

// Makes the file `path` hold exactly the `pieces` one after the other, by the
// rules of FileReplacement.
//   {"ab", "", "c"} -> the file holds "abc"
[[nodiscard]] ByteFileError WriteWholeFile(const std::string& path,
                                           std::span<const std::string_view> pieces);

// Makes the file `path` hold exactly `bytes`: one piece.
[[nodiscard]] ByteFileError WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace makro
