// Running part of a test as an ordinary user. The tests often run as root,
// whom the kernel lets write any file and any folder: a test of what a user
// may not write shows something only with those privileges set aside.
#pragma once

// std
#include <vector>

// POSIX
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace makro::testing {

// The user `nobody`, who owns nothing the tests did not give it.
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// The user whose files the tests make and check: nobody when the tests run as
// root, else the tester, who cannot give files away.
[[nodiscard]] inline uid_t TestUser() {
  return ::geteuid() == 0 ? kNobodyUser : ::geteuid();
}

// While it lives, the process acts as TestUser(): under root its effective
// user and group become nobody's and its supplementary groups are dropped
// (for every thread), so the kernel checks permissions as for anyone else;
// otherwise nothing changes. Root's privileges come back when it ends.
class UnprivilegedUser {
 public:
  UnprivilegedUser() : dropped_(::geteuid() == 0) {
    if (!dropped_)
      return;
    groups_.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups_.resize(
        static_cast<std::size_t>(::getgroups(static_cast<int>(groups_.size()), groups_.data())));
    if (::setgroups(0, nullptr) != 0 || ::setegid(kNobodyGroup) != 0 || ::seteuid(kNobodyUser) != 0)
      ::_exit(121);  // a test going on as root would pass for the wrong reason
  }
  ~UnprivilegedUser() {
    if (!dropped_)
      return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(groups_.size(), groups_.data()) != 0)
      ::_exit(122);
  }
  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

 private:
  bool dropped_;
  std::vector<gid_t> groups_;
};

}  // namespace makro::testing
