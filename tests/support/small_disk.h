// A small file system of its own for a test (tmpfs): the way to meet a full
// disk for real. Or one that can reserve no room ahead (ramfs, which has no
// size either). Only root may mount one; elsewhere the test says why it
// cannot run (GTEST_SKIP, QSKIP) with Reason().
#pragma once

// std
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// POSIX
#include <sys/mount.h>
#include <unistd.h>

namespace makro::testing {

class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` on a new folder under the temporary folder;
  // with `bytes` 0 a ramfs.
  explicit SmallDisk(std::size_t bytes) {
    std::string name = "/tmp/small_disk.XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
      reason_ = std::string("no folder for the mount: ") + std::strerror(errno);
      return;
    }
    path_ = name;
    if (::geteuid() != 0) {
      reason_ = "only root may mount the small disk";
      return;
    }
    const char* const type = bytes == 0 ? "ramfs" : "tmpfs";
    const std::string options =
        (bytes == 0 ? std::string() : "size=" + std::to_string(bytes) + ",") + "mode=0777";
    if (::mount(type, path_.c_str(), type, MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      reason_ = std::string("mounting a ") + type + " failed: " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_)
      ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty())
      ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  [[nodiscard]] bool Mounted() const { return mounted_; }
  // Why it is not mounted.
  [[nodiscard]] const std::string& Reason() const { return reason_; }
  // The mount's folder.
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace makro::testing
