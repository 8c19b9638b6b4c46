#include "tests/differential/glued_texts.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace makro::differential {
namespace {

using namespace std::string_literals;

// Names that extend or contain one another, the empty name, and names with
// TAB, NUL and a code page 1250 letter.
const std::vector<std::string> kGluedNames = {
    "A", "B", "AB", "BA", "A1", "A10", "", "\t", "x\ty", "\xF5", "N\0"s, "m", "M",
};

// Around the 255 characters that a search table of one byte a position
// serves: a call pattern is four characters longer than its name.
constexpr std::size_t kLongNameLengths[] = {251, 252, 253, 255, 256, 300};

const std::vector<std::string> kParams = {"#P", "#Q", "#", "#P2", "a", "q"};

const std::vector<std::string> kWords = {
    "x", "y", "q", "a", "#P", "#Q", "z}", "b\tc", "\xF5", "\0"s, "\x80\xFF", "ENDDEF",
};

// Mostly 'N', so that long names share long prefixes and differ late.
std::string LongName(Random& random) {
  const std::size_t length = kLongNameLengths[random.Below(std::size(kLongNameLengths))];
  std::string name;
  while (name.size() < length) {
    name += random.Percent(95) ? 'N' : static_cast<char>('a' + random.Below(26));
  }
  return name;
}

std::string Definition(const std::string& name, const std::vector<std::string>& params,
                       const std::string& body) {
  std::string definition = "!!DEF!! " + name;
  for (const std::string& param : params) {
    definition += " " + param;
  }
  return definition + "\r\n" + body + "\r\n!!ENDDEF!!\r\n";
}

// Makes pieces of text over one vocabulary of names.
class Glue {
 public:
  Glue(Random& random, std::vector<std::string> names)
      : random_(random), names_(std::move(names)) {}

  const std::string& Name() { return random_.Pick(names_); }

  std::string SeparatorRun() { return makro::differential::SeparatorRun(random_); }

  std::string Word() {
    const std::size_t kind = random_.Below(100);
    if (kind < 60) {
      return random_.Pick(kWords);
    }
    if (kind < 80) {
      return Name();  // an argument that names a macro
    }
    return RandomBytesWord(random_);
  }

  // A call with, now and then, words after it; whether the callee takes
  // them, and how many, is up to its definition.
  std::string Call() {
    std::string call = "!!" + Name() + "!!";
    if (random_.Percent(40)) {
      for (std::size_t i = 1 + random_.Below(3); i > 0; --i) {
        call += SeparatorRun() + Word();
      }
    }
    return call;
  }

  // What may stand at either end of a body, or of the text around a call:
  // nothing, marks that a neighbour's marks complete to a call, or a name
  // cut anywhere with the marks on its outer side.
  std::string Edge() {
    const std::string& name = Name();
    const std::size_t cut = random_.Below(name.size() + 1);
    switch (random_.Below(8)) {
      case 0:
        return "!";
      case 1:
        return "!!";
      case 2:
        return "!!!";
      case 3:
        return "!!" + name.substr(0, cut);
      case 4:
        return name.substr(cut) + "!!";
      case 5:
        return name;
      default:
        return "";
    }
  }

  // One piece of running text or of a body; `inBody` leaves out the long
  // pieces, which a body would multiply.
  std::string Piece(bool inBody) {
    switch (random_.Below(14)) {
      case 0:
        return std::string(1 + random_.Below(10), '!');  // "!!!!" and longer runs
      case 1:
      case 2:
        return Edge();
      case 3:
      case 4:
      case 5:
        return Call();
      case 6:
      case 7:
        return Word();
      case 8:
        return SeparatorRun();
      case 9:
        return "\r\n";
      case 10:
        if (!inBody && random_.Percent(8)) {
          return LongPiece();
        }
        return Word();
      default:
        return " ";
    }
  }

  // `count` pieces, most of them glued to the next one.
  std::string Pieces(std::size_t count, bool inBody) {
    std::string text;
    for (; count > 0; --count) {
      text += Piece(inBody);
      if (random_.Percent(25)) {
        text += SeparatorRun();
      }
    }
    return text;
  }

  // A body that names its parameters among glued pieces, with an edge at
  // each end.
  std::string Body(const std::vector<std::string>& params) {
    std::string body = Edge();
    for (std::size_t i = random_.Below(7); i > 0; --i) {
      body += !params.empty() && random_.Percent(30) ? random_.Pick(params) : Piece(true);
    }
    return body + Edge();
  }

  // A definition of one of the names, with up to three parameters (a
  // header without a name takes its first parameter as the name).
  std::string Definition() {
    const std::string& name = Name();
    std::vector<std::string> params;
    if (!name.empty()) {
      for (std::size_t i = random_.Below(4); i > 0; --i) {
        params.push_back(random_.Percent(10) ? Name() : random_.Pick(kParams));
      }
    }
    return makro::differential::Definition(name, params, Body(params));
  }

 private:
  // A word or a run of separators of a few hundred to a few thousand
  // characters.
  std::string LongPiece() {
    const std::size_t length = 200 + random_.Below(2800);
    if (random_.Percent(50)) {
      std::string word(length, 'w');
      word[random_.Below(length)] = '\t';
      return word;
    }
    std::string run;
    const bool marks = random_.Percent(50);  // a run of '!' and blanks
    while (run.size() < length) {
      run += marks ? (random_.Percent(80) ? '!' : ' ')
                   : kSeparators[random_.Below(kSeparators.size())];
    }
    return run;
  }

  Random& random_;
  std::vector<std::string> names_;
};

std::string LineBreak(Random& random) {
  const std::size_t kind = random.Below(100);
  return kind < 85 ? "\r\n" : kind < 93 ? "\n" : "\r";
}

}  // namespace

std::vector<std::string> GenerateGluedCase(Random& random) {
  std::vector<std::string> names;
  for (std::size_t i = 2 + random.Below(4); i > 0; --i) {
    names.push_back(random.Percent(6) ? LongName(random) : random.Pick(kGluedNames));
  }
  Glue glue(random, names);
  std::vector<std::string> texts(random.Percent(20) ? 2 : 1);
  for (std::string& text : texts) {
    // Some definitions stand inside a line, where their cut joins the text
    // on either side of them.
    std::vector<std::string> inLine;
    for (std::size_t i = 1 + random.Below(6); i > 0; --i) {
      if (random.Percent(80)) {
        text += glue.Definition();
      } else {
        inLine.push_back(glue.Definition());
      }
    }
    for (std::size_t i = 1 + random.Below(8); i > 0; --i) {
      text += glue.Edge() + glue.Pieces(random.Below(12), false) + LineBreak(random);
    }
    for (const std::string& definition : inLine) {
      text += glue.Pieces(random.Below(4), false) + glue.Edge() + definition + glue.Edge();
      text += glue.Pieces(random.Below(4), false) + LineBreak(random);
    }
  }
  return texts;
}

std::vector<std::string> GenerateLibraryCase(Random& random) {
  const std::size_t rows = 100 + random.Below(101);
  // Names from a pool of half to all of the table's size: some are defined
  // several times, some never.
  std::vector<std::string> pool;
  for (std::size_t k = 1 + random.Below(rows / 2 + 1) + rows / 2; k > 0; --k) {
    pool.push_back(std::string("L").append(std::to_string(k)));
  }
  pool.insert(pool.end(), {"", LongName(random), "\xF5"});
  std::vector<std::string> rowNames;
  for (std::size_t row = 0; row < rows; ++row) {
    rowNames.push_back(random.Pick(pool));
  }
  Glue glue(random, pool);

  std::string text;
  std::vector<std::string> between;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string& name = rowNames[row];
    std::vector<std::string> params;
    if (!name.empty()) {
      params.assign({"#P", "#Q"});
      params.resize(random.Below(3));
    }
    std::string body;
    const std::size_t kind = random.Below(100);
    if (kind < 50) {
      body = "<" + name;
      for (const std::string& param : params) {
        body += " " + param;
      }
      body += ">";
    } else if (kind < 85) {
      // A call of an earlier row, of its own row or of a later one.
      const std::size_t which = random.Below(3);
      const std::size_t target = which == 0 && row > 0 ? random.Below(row)
                                 : which == 2 && row + 1 < rows
                                     ? row + 1 + random.Below(rows - row - 1)
                                     : row;
      body.append("[").append(params.empty() ? "" : params[0]);
      body.append(random.Percent(50) ? " " : "").append("!!").append(rowNames[target]);
      body.append("!!").append(glue.SeparatorRun()).append(glue.Word()).append("]");
    } else {
      body = glue.Body(params);
    }
    std::string definition = Definition(name, params, body);
    if (random.Percent(95)) {
      text += definition;
    } else {
      between.push_back(std::move(definition));
    }
  }

  // Lines dense with calls, mostly of defined names; the definitions kept
  // back end some of them.
  for (std::size_t line = 5 + random.Below(10) + between.size(); line > 0; --line) {
    for (std::size_t i = 3 + random.Below(10); i > 0; --i) {
      const std::string& name = random.Percent(80) ? random.Pick(rowNames) : random.Pick(pool);
      text += "!!" + name + "!!";
      const std::size_t after = random.Below(10);
      if (after < 5) {
        text.append(" ").append(glue.Word());
      }
      if (after < 8) {
        text += glue.SeparatorRun();
      }  // else glued to the next call
    }
    if (!between.empty() && random.Percent(50)) {
      text += between.back();
      between.pop_back();
    }
    text += "\r\n";
  }
  for (const std::string& definition : between) {
    text += definition;
  }
  return {text};
}

std::vector<std::string> GenerateSpacedCase(Random& random) {
  const std::vector<std::string> names = {"A", "B", "AB", "BA", "C", "BC"};
  Glue glue(random, names);
  std::string text;
  for (std::size_t i = 3 + random.Below(8); i > 0; --i) {
    const std::string& name = random.Pick(names);
    std::vector<std::string> params = {"#P", "#Q"};
    params.resize(random.Below(3));
    std::string body;
    switch (random.Below(6)) {
      case 0:  // a call of a name, or of the name the argument gives
        body = "!!" + (params.empty() ? random.Pick(names) : params[0]) + "!!";
        break;
      case 1:  // marks that the text beside the call completes
        body = glue.Edge() + "w" + glue.Edge();
        break;
      case 2:
        body = glue.Body(params);
        break;
      default:
        body = "<" + name;
        for (const std::string& param : params) {
          body += " " + param;
        }
        body += ">";
    }
    text += Definition(name, params, body);
  }
  for (std::size_t line = 20 + random.Below(40); line > 0; --line) {
    for (std::size_t i = 2 + random.Below(6); i > 0; --i) {
      const bool glued = random.Percent(10);
      if (glued) {
        text += glue.Edge();
      }
      text += "!!" + random.Pick(names) + "!!";
      for (std::size_t k = random.Below(3); k > 0; --k) {
        text += (random.Percent(85) ? " " : glue.SeparatorRun()) + glue.Word();
      }
      text += glued ? glue.Edge() : random.Percent(50) ? " " : " w ";
    }
    text += LineBreak(random);
  }
  return {text};
}

}  // namespace makro::differential
