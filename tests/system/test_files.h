// Files for the tests of whole files: a fresh folder, its names, and bytes
// put and read back.
#pragma once

// std
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace makro {

namespace fs = std::filesystem;

constexpr std::string_view kOld = "the old text\r\n";
constexpr std::string_view kNew = "the new text, longer than the old one\r\n";

inline std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void Put(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Whether this process may write `path`, by its effective user (access()
// would ask for the real one).
inline bool MayWrite(const fs::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A fresh folder that the test user may enter, removed with the object.
class Folder {
 public:
  Folder() : Folder(fs::temp_directory_path()) {}
  // A folder in `parent`, a small disk's say.
  explicit Folder(const fs::path& parent) {
    std::string name = (parent / "byte_file_test.XXXXXX").string();
    path_ = ::mkdtemp(name.data());
    fs::permissions(path_, fs::perms(0755));
  }
  ~Folder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] fs::path operator/(std::string_view name) const { return path_ / name; }
  // The names in the folder, so that a temporary file left behind shows.
  [[nodiscard]] std::vector<std::string> Names(std::string_view sub = {}) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_ / sub))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

}  // namespace makro
