#include "tests/differential/generator.h"

#include "tests/differential/glued_texts.h"
#include "tests/differential/random_pieces.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace makro::differential {
namespace {

using namespace std::string_literals;

// Macro names: short ones that collide, differ only in case or extend one
// another, the empty name, names with TAB, NUL and code page 1250 letters.
const std::vector<std::string> kNames = {
    "M1", "M1", "M", "M10", "m1", "A", "AB", "R", "", "\t", "\xF5", "x\ty", "#P", "a", "N\0"s,
};

// Parameter names, many of them prefixes of one another.
const std::vector<std::string> kParams = {
    "#P", "#P2", "#A", "#B", "a", "aa", "x", "P", "M1", "\xE9", "#", "\t",
};

// Running words, including parameter names that arguments bring into bodies.
const std::vector<std::string> kWords = {
    "par",  "p2",   "x",     "y",   "aaaa",     "q", "z}", "#P", "#A",  "#B",     "a",
    "b\tc", "\xF5", "\xE9k", "\0"s, "\x80\xFF", "|", "(",  "M1", "DEF", "ENDDEF",
};

// Odd pieces that make the keywords and call brackets hard to tell apart.
const std::vector<std::string> kTraps = {
    "!!!",     "!!!!",       "!!!!!!",          "!!def!!",
    "!!DEF",   "!!ENDDEF!!", "!!ENDDEF!! \r\n", "!!ENDDEF!!\r\n",
    "!!DEF!!",
};

// The share of the cases, in percent, that glue their pieces together, that
// hold hundreds of definitions and that keep most calls apart; the rest are
// built below.
constexpr std::size_t kGluedPercent = 20;
constexpr std::size_t kLibraryPercent = 2;
constexpr std::size_t kSpacedPercent = 10;

class TextBuilder {
 public:
  explicit TextBuilder(Random& random) : random_(random) {
    // A small vocabulary per text, so that definitions and calls meet.
    const std::size_t macros = 1 + random_.Below(4);
    for (std::size_t i = 0; i < macros; ++i) {
      names_.push_back(random_.Percent(3) ? LongName() : random_.Pick(kNames));
    }
  }

  std::string Text() {
    std::size_t target = 20 + random_.Below(380);
    if (random_.Percent(5)) {
      target += random_.Below(1500);
    }
    std::string text;
    while (text.size() < target) {
      text += Piece();
    }
    return text;
  }

 private:
  std::string Piece() {
    const std::size_t kind = random_.Below(100);
    if (kind < 40) {
      return Definition();
    }
    if (kind < 85) {
      return Line();
    }
    if (kind < 90) {
      // A keyword that only the cutting of a definition puts together.
      return "!!DE" + Definition() + "F!!" + Header();
    }
    if (kind < 93) {
      return Runaway();
    }
    if (kind < 96) {
      return "!!DEF!!\r\n \r\n!!ENDDEF!!\r\n";
    }
    return "!!DEF!! " + Name() + " !!ENDDEF!!" + LineBreak();
  }

  std::string LongName() {
    std::string name;
    const std::size_t length = 250 + random_.Below(120);
    while (name.size() < length) {
      name += random_.Percent(90) ? 'N' : static_cast<char>('a' + random_.Below(26));
    }
    return name;
  }

  std::string Name() { return random_.Percent(90) ? random_.Pick(names_) : random_.Pick(kNames); }

  std::string Param() {
    if (random_.Percent(2)) {
      return LongName();
    }
    return random_.Percent(10) ? random_.Pick(names_) : random_.Pick(kParams);
  }

  std::string Word() {
    const std::size_t kind = random_.Below(100);
    if (kind < 70) {
      return random_.Pick(kWords);
    }
    if (kind < 80) {
      return random_.Pick(kParams);
    }
    return RandomBytesWord(random_);
  }

  std::string SeparatorRun() { return makro::differential::SeparatorRun(random_); }

  std::string LineBreak() {
    const std::size_t kind = random_.Below(100);
    if (kind < 85) {
      return "\r\n";
    }
    if (kind < 92) {
      return "\n";
    }
    if (kind < 98) {
      return "\r";
    }
    return "\n\r";
  }

  // A call, glued to its neighbours now and then, with any number of
  // arguments: the callee may want more or fewer.
  std::string Call() {
    std::string call;
    if (random_.Percent(10)) {
      call += random_.Percent(50) ? "!" : "x";
    }
    call += "!!" + Name() + "!!";
    for (std::size_t i = random_.Below(5); i > 0; --i) {
      call += random_.Percent(10) ? LineBreak() : SeparatorRun();
      call += Word();
    }
    return call;
  }

  // A line of running text: words, calls and traps, ended by a line break.
  std::string Line() {
    std::string line;
    for (std::size_t i = 1 + random_.Below(6); i > 0; --i) {
      const std::size_t kind = random_.Below(100);
      if (kind < 40) {
        line += Word();
      } else if (kind < 75) {
        line += Call();
      } else if (kind < 85) {
        line += random_.Pick(kTraps);
      } else {
        line += random_.Percent(50) ? "\t" : random_.Percent(50) ? "\r" : "\n";
      }
      line += SeparatorRun();
    }
    return line + LineBreak();
  }

  // Name and parameters with the separators between them; a lone CR or LF
  // may divide them too.
  std::string Header() {
    std::string header;
    const std::size_t lead = random_.Below(100);
    header += lead < 80 ? " " : lead < 90 ? "" : SeparatorRun();
    header += Name();
    for (std::size_t i = random_.Below(4); i > 0; --i) {
      header += SeparatorRun() + Param();
    }
    if (random_.Percent(15)) {
      header += SeparatorRun();
    }
    return header;
  }

  std::string BodyLine() {
    std::string line;
    for (std::size_t i = random_.Below(5); i > 0; --i) {
      const std::size_t kind = random_.Below(100);
      if (kind < 35) {
        line += Param();
      } else if (kind < 60) {
        line += Word();
      } else if (kind < 80) {
        line += Call();
      } else if (kind < 85) {
        line += random_.Pick(kTraps);
      } else {
        line += SeparatorRun();
      }
      if (random_.Percent(50)) {
        line += SeparatorRun();
      }
    }
    return line;
  }

  std::string Definition() {
    std::string definition;
    if (random_.Percent(15)) {
      definition += Word() + SeparatorRun();  // keyword mid-line
    }
    definition += "!!DEF!!" + Header();
    if (random_.Percent(4)) {
      return definition;  // no line end after the header
    }
    definition += "\r\n";
    for (std::size_t i = random_.Below(4); i > 0; --i) {
      definition += BodyLine() + (random_.Percent(90) ? "\r\n"s : LineBreak());
    }
    if (random_.Percent(5)) {
      definition += Definition();  // nested
    }
    const std::size_t closing = random_.Below(100);
    if (closing < 80) {
      definition += "!!ENDDEF!!\r\n";
    } else if (closing < 85) {
      definition += BodyLine() + "!!ENDDEF!!\r\n";  // closing mid-line
    } else if (closing < 90) {
      definition += "!!ENDDEF!!";
    } else if (closing < 95) {
      definition += "!!ENDDEF!!" + SeparatorRun() + "\r\n";
    }  // else no closing line at all
    return definition;
  }

  // A name defined several times whose first body calls it twice: every pass
  // of that name doubles the number of its calls.
  std::string Runaway() {
    const std::string name = Name();
    const std::string call = "!!" + name + "!!";
    const bool withParam = random_.Percent(50);
    std::string text;
    for (std::size_t i = 2 + random_.Below(20); i > 0; --i) {
      text += "!!DEF!! " + name + (withParam ? " #P\r\n#P" : "\r\n") + call + " " + call +
              (withParam ? " #P\r\n" : "\r\n") + "!!ENDDEF!!\r\n";
    }
    return text + call + " x y" + LineBreak();
  }

  Random& random_;
  std::vector<std::string> names_;
};

}  // namespace

std::vector<std::string> GenerateCase(std::uint64_t seed) {
  Random random(seed);
  const std::size_t shape = random.Below(100);
  if (shape < kGluedPercent) {
    return GenerateGluedCase(random);
  }
  if (shape < kGluedPercent + kLibraryPercent) {
    return GenerateLibraryCase(random);
  }
  if (shape < kGluedPercent + kLibraryPercent + kSpacedPercent) {
    return GenerateSpacedCase(random);
  }
  std::size_t count = 1;
  const std::size_t kind = random.Below(100);
  if (kind >= 90) {
    count = 3;
  } else if (kind >= 60) {
    count = 2;
  }
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    TextBuilder builder(random);
    texts.push_back(builder.Text());
  }
  return texts;
}

}  // namespace makro::differential
