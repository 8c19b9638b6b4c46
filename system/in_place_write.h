// A regular file's new content written into the file itself, where a rename
// would make it another file (a second hard link, another user's file, a
// folder that may not be written). The old bytes are not lost on the way:
// either the whole new content is in the file, or the old one is put back.
//
// How it is done:
// - Before a byte is overwritten, the room for the new size is reserved
//   (fallocate), so that a full disk or quota is met before anything is
//   changed. Where the file system cannot reserve, the writes may still meet
//   it; the copy below puts the old bytes back then.
// - Before a byte is overwritten or cut off, the old byte is copied to a file
//   without a name (O_TMPFILE, or one unlinked at once) in the temporary
//   folder ($TMPDIR, else /tmp), or beside the file when that cannot be had.
//   The system drops it when it is closed, however the process ends, so it
//   is never left behind. Whatever fails (the disk, the device, the copy) and
//   an uncommitted end put the old bytes back from it.
// - From the first byte written until the content is committed or put back,
//   the ending signals are held (HeldSignals): SIGTERM in the middle waits
//   until the file is whole again, new or old.
// What no program can promise: SIGKILL or a power cut in the middle leave the
// file part new, part old, and a device that fails the putting back too
// leaves it so (ByteFileLeft::kPartlyWritten).
#pragma once

#include "system/byte_file.h"
#include "system/ending_signals.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace makro {

class InPlaceWrite {
 public:
  // `fd` is the file, open for reading and writing, of `oldSize` bytes; it
  // stays the caller's to close, after this object is gone. `finalSize`, when
  // known, is reserved at the first write. `folder` is the file's own folder,
  // for the copy when the temporary folder takes none.
  InPlaceWrite(int fd, std::uint64_t oldSize, std::optional<std::uint64_t> finalSize,
               std::string folder);
  // Puts the old content back unless Commit() succeeded.
  ~InPlaceWrite();
  InPlaceWrite(const InPlaceWrite&) = delete;
  InPlaceWrite& operator=(const InPlaceWrite&) = delete;

  // Writes `piece` after the pieces before it. On failure the old content is
  // put back (kKept, or kPartlyWritten when even that failed), and every
  // further call returns the same failure.
  [[nodiscard]] ByteFileError Append(std::string_view piece);

  // Cuts the file to the new content's length and flushes it to the disk.
  // On failure, the old content is put back as in Append().
  [[nodiscard]] ByteFileError Commit();

 private:
  [[nodiscard]] ByteFileError Reserve(std::uint64_t end);
  // Copies the old bytes up to `end` (at most the old size) to the copy.
  [[nodiscard]] ByteFileError KeepOld(std::uint64_t end);
  [[nodiscard]] ByteFileError MakeCopyFile();
  // Puts the old content back and ends the write; returns what it left.
  [[nodiscard]] ByteFileError Fail(ByteFileFault fault, int systemError);
  [[nodiscard]] bool PutBack();
  void DropReservationPast(std::uint64_t size);
  void Finish();

  int fd_;
  std::uint64_t oldSize_;
  std::optional<std::uint64_t> finalSize_;
  std::string folder_;
  std::uint64_t written_ = 0;   // bytes of the new content in the file
  std::uint64_t reserved_ = 0;  // bytes from the start whose room is reserved
  std::uint64_t kept_ = 0;      // bytes of the old content in the copy
  bool mayReserve_ = true;
  bool finished_ = false;
  int copyFd_ = -1;
  std::optional<HeldSignals> held_;
  ByteFileError failure_;
};

}  // namespace makro
