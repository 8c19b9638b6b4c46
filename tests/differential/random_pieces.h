// The random source of the differential generator, the same numbers for the
// same seed on every machine and library, and the small pieces that all its
// texts are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace makro::differential {

// splitmix64: tiny, fast and fully specified, unlike the standard library's
// distributions, whose output differs between implementations.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // 0 to n - 1, for n >= 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

  bool Percent(int percent) { return Below(100) < static_cast<std::size_t>(percent); }

  const std::string& Pick(const std::vector<std::string>& items) {
    return items[Below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// The eight separators LF, CR, space, '!', ',', '.', ';' and '?'.
inline const std::string kSeparators = "\n\r !,.;?";

// Mostly a blank, now and then one to three of any of the separators.
inline std::string SeparatorRun(Random& random) {
  if (random.Percent(70)) {
    return " ";
  }
  std::string run;
  for (std::size_t i = 1 + random.Below(3); i > 0; --i) {
    run += kSeparators[random.Below(kSeparators.size())];
  }
  return run;
}

// One to four bytes of any value but a separator's.
inline std::string RandomBytesWord(Random& random) {
  std::string word;
  for (std::size_t i = 1 + random.Below(4); i > 0; --i) {
    char ch = static_cast<char>(random.Below(256));
    while (kSeparators.find(ch) != std::string::npos) {
      ch = static_cast<char>(random.Below(256));
    }
    word += ch;
  }
  return word;
}

}  // namespace makro::differential
