#include "engine/macro_call.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/text_scanning.h"

namespace makro::detail {
namespace {

// The substitution as plain steps: each parameter name replaced in turn in
// what the previous replacement left; false when a step's body passes
// `maxBytes`.
bool ReplaceInTurn(std::string body, const std::vector<std::string>& names,
                   const std::vector<std::string_view>& args, std::size_t maxBytes,
                   std::string& result) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    ReplaceAll(body, names[k], std::string(args[k]));
    if (body.size() > maxBytes)
      return false;
  }
  result = body;
  return true;
}

// Bodies, names and arguments from a few bytes, so that names overlap, hold
// one another and meet in the arguments and across them; arguments from
// bytes of no name as often, and empty ones, so that a call's arguments often
// can and often cannot take the body's prepared cut.
TEST(SubstituteBody, GivesWhatTheReplacementsInTurnGive) {
  std::mt19937 random(1221);
  const auto below = [&random](std::size_t bound) {
    return static_cast<std::size_t>(random() % bound);
  };
  const auto word = [&](std::string_view alphabet, std::size_t most) {
    std::string text(below(most + 1), ' ');
    for (char& ch : text)
      ch = alphabet[below(alphabet.size())];
    return text;
  };
  constexpr std::string_view kNameBytes = "#Pa1";
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> names(2 + below(4));
    std::string params;
    for (std::string& name : names) {
      name = word(kNameBytes, 2) + kNameBytes[below(kNameBytes.size())];
      params += name + " ";
    }
    const std::string bodyText = word("#Pa1b ", 30);
    std::vector<std::string> argTexts;
    for (std::size_t k = 0; k < names.size(); ++k)
      argTexts.push_back(below(2) == 0 ? word("xyz", 3) : word("#Pa1xyz", 3));
    const std::vector<std::string_view> args(argTexts.begin(), argTexts.end());
    const std::size_t maxBytes = below(4) == 0 ? below(40) : SIZE_MAX;

    const MacroShape macro(params, bodyText);
    std::string expected;
    const bool fits = ReplaceInTurn(bodyText, names, args, maxBytes, expected);
    std::string body;
    std::string scratch;
    ASSERT_EQ(SubstituteBody(macro, args, body, scratch, maxBytes), fits)
        << params << "| " << bodyText;
    if (fits) {
      ASSERT_EQ(body, expected) << params << "| " << bodyText;
    }
  }
}

}  // namespace
}  // namespace makro::detail
