// The engine must give the results of the literal reference, byte for byte:
// on thousands of generated cases and on the stored fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/differential/case_text.h"
#include "tests/differential/comparison.h"
#include "tests/differential/generator.h"

namespace makro::differential {
namespace {

// Lists every text of the case, because a failure in a later one can depend on the tables that
// earlier ones left.
std::string Describe(const std::vector<std::string>& texts) {
  std::string description;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    description.append("\ntext ").append(std::to_string(i + 1)).append(": ");
    description.append(Escape(texts[i]));
  }
  return description;
}

// The seeds come in blocks, so that CTest runs them side by side.
constexpr std::uint64_t kSeedsPerBlock = 500;
// 8 blocks of 500 cover the seeds 0 to 3999.
constexpr std::uint64_t kBlocks = 8;

class GeneratedCases : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(GeneratedCases, EngineAgreesWithReference) {
  // The parameter is the block number: block 2 runs the seeds 1000 to 1499.
  for (std::uint64_t seed = GetParam() * kSeedsPerBlock; seed < (GetParam() + 1) * kSeedsPerBlock;
       ++seed) {
    const std::vector<std::string> texts = GenerateCase(seed);
    const auto difference = CompareCase(texts);
    // Ends this block at its first difference; the other blocks are tests of their own and still
    // run.
    ASSERT_FALSE(difference) << "seed " << seed << ": " << *difference << Describe(texts);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedCases, ::testing::Range<std::uint64_t>(0, kBlocks));

// Each directory entry becomes one test. Directory iteration has no fixed order, so the paths are
// sorted to keep the order of the tests stable.
std::vector<std::filesystem::path> FixtureFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(MAKRO_DIFFERENTIAL_FIXTURES)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Fixtures : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Fixtures, EngineAgreesWithReference) {
  // Binary mode keeps CR LF as stored; text mode on Windows would turn it into LF before the
  // comparison.
  std::ifstream file(GetParam(), std::ios::binary);
  ASSERT_TRUE(file) << GetParam();
  const std::string stored{std::istreambuf_iterator<char>(file), {}};
  const std::vector<std::string> texts = SplitTexts(stored);
  const auto difference = CompareCase(texts);
  ASSERT_FALSE(difference) << *difference << Describe(texts);
}

// The file name without its extension becomes the test name. GoogleTest wants such names unique
// and made of letters, digits and underscores, so two fixtures must not differ in their extension
// alone.
INSTANTIATE_TEST_SUITE_P(Files, Fixtures, ::testing::ValuesIn(FixtureFiles()),
                         [](const auto& info) { return info.param.stem().string(); });

}  // namespace
}  // namespace makro::differential
