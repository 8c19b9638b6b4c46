// A long input file read where it lies, in the system's cache, instead of
// being copied into fresh memory: mapped, read-only, for the run.
//
// A mapped file that another program shortens while it is mapped would end
// the run with SIGBUS on the first byte read past its new end, as would a
// failing disk. Here the vanished pages read as zeros instead, and the
// mapping tells afterwards that it is no longer the file: the caller then
// fails the run rather than use what it made of them.
#pragma once

// std
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace makro {

class MappedFile {
 public:
  // The regular file at `path` mapped whole, when it holds at least
  // `leastBytes` and at most `mostBytes` bytes; nothing when it does not,
  // or cannot be opened or mapped: the caller reads it as it would any
  // file, and meets the error there if there is one.
  [[nodiscard]] static std::shared_ptr<const MappedFile> Map(const std::string& path,
                                                             std::size_t leastBytes,
                                                             std::size_t mostBytes);

  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // The file's bytes as they were mapped.
  [[nodiscard]] std::string_view Bytes() const { return {begin_, size_}; }

  // False once a read of the mapping found a page the file no longer had
  // (shortened, or unreadable), or once the file is shorter than it was
  // mapped: the bytes read since, here or by the system on the caller's
  // behalf (a write from them fails), are not all the file's.
  [[nodiscard]] bool Intact() const;

 private:
  MappedFile(int fd, char* begin, std::size_t size) : fd_(fd), begin_(begin), size_(size) {}

  int fd_;
  char* begin_;
  std::size_t size_;
};

}  // namespace makro
