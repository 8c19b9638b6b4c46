/*
 * Builds the benchmark inputs as strings: a shape's macro definitions first, then, unless the
 * shape is definitions only, prose lines with calls set in at chosen columns until the string
 * reaches the wanted size. GenerateText picks the routine for a shape, and the routines write
 * their prose through a ProseWriter. One Random per text is passed by reference through all of
 * them, so adding, dropping or reordering a draw changes the rest of the text.
 */
#include "bench/generated_texts.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace makro::bench {
namespace {

// Ordinary English words: lower case, no separator, none the name of a
// macro of any shape.
constexpr std::string_view kWords[] = {
    "the",      "of",     "and",    "to",       "in",      "is",      "that",      "it",
    "was",      "for",    "on",     "are",      "as",      "with",    "they",      "at",
    "be",       "this",   "from",   "have",     "or",      "by",      "one",       "had",
    "not",      "but",    "what",   "all",      "were",    "when",    "we",        "there",
    "can",      "an",     "your",   "which",    "their",   "said",    "if",        "do",
    "will",     "each",   "about",  "how",      "up",      "out",     "them",      "then",
    "she",      "many",   "some",   "so",       "these",   "would",   "other",     "into",
    "has",      "more",   "her",    "two",      "like",    "him",     "see",       "time",
    "could",    "no",     "make",   "than",     "first",   "been",    "its",       "who",
    "now",      "people", "my",     "made",     "over",    "did",     "down",      "only",
    "way",      "find",   "use",    "may",      "water",   "long",    "little",    "very",
    "after",    "words",  "called", "just",     "where",   "most",    "know",      "get",
    "through",  "back",   "much",   "before",   "go",      "good",    "new",       "write",
    "our",      "used",   "me",     "man",      "too",     "any",     "day",       "same",
    "right",    "look",   "think",  "also",     "around",  "another", "came",      "come",
    "work",     "three",  "word",   "must",     "because", "does",    "part",      "even",
    "place",    "well",   "such",   "here",     "take",    "why",     "things",    "help",
    "put",      "years",  "away",   "again",    "off",     "went",    "old",       "number",
    "great",    "tell",   "men",    "say",      "small",   "every",   "found",     "still",
    "between",  "should", "home",   "big",      "give",    "air",     "line",      "own",
    "under",    "read",   "last",   "never",    "us",      "left",    "end",       "along",
    "while",    "might",  "next",   "sound",    "below",   "saw",     "something", "thought",
    "both",     "few",    "those",  "always",   "looked",  "show",    "large",     "often",
    "together", "asked",  "house",  "world",    "going",   "want",    "school",    "important",
    "until",    "food",   "keep",   "children", "feet",    "land",    "side",      "without",
};

// A small, fast generator whose sequence is fixed by its seed on every
// platform, so that a shape's text never changes.
class Random {
 public:
  // The seed must not be 0: the shifts in Below turn 0 into 0, and every draw would then be 0.
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // A number below `bound` (> 0).
  std::size_t Below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The remainder is taken in 64 bits before the cast, so a 32-bit size_t gives the same
    // sequence.
    return static_cast<std::size_t>(state_ % bound);
  }

 private:
  std::uint64_t state_;
};

// Appends prose to a text: words and other tokens apart by single blanks,
// lines ended by CR LF only where the caller ends them.
class ProseWriter {
 public:
  ProseWriter(std::string& text, Random& random) : text_(text), random_(random) {}

  [[nodiscard]] std::size_t LineLength() const { return text_.size() - lineStart_; }

  // One ordinary word, now and then followed by a comma or a full stop.
  void Word() {
    Token(kWords[random_.Below(std::size(kWords))]);
    // Drawn for every word, so a word costs exactly two draws; 22 of the 24 values add no mark.
    const std::size_t mark = random_.Below(24);
    if (mark == 0)
      text_.push_back(',');
    else if (mark == 1)
      text_.push_back('.');
  }

  // Words until the line holds at least `column` bytes.
  void WordsTo(std::size_t column) {
    // Only whole words are added, so the line may pass `column`: from 19 bytes towards 20, a
    // blank, a nine-letter word and a comma end it at 30. A line already at `column` gets nothing.
    while (LineLength() < column)
      Word();
  }

  // `token` as it stands, after a blank unless it opens the line.
  void Token(std::string_view token) {
    if (LineLength() > 0)
      text_.push_back(' ');
    text_.append(token);
  }

  // A whole line: words to about 80 bytes, then CR LF.
  void Line() {
    WordsTo(kLineBytes);
    EndLine();
  }

  // Ends the current line with CR LF.
  void EndLine() {
    text_.append("\r\n");
    lineStart_ = text_.size();
  }

  // Ends the line once it holds about 80 bytes.
  void EndLineIfFull() {
    if (LineLength() >= kLineBytes)
      EndLine();
  }

  static constexpr std::size_t kLineBytes = 78;

 private:
  std::string& text_;
  Random& random_;
  // The end of the text at construction counts as a line start, so a writer is made after the
  // definitions are appended. This member must stay declared after text_, which its initializer
  // reads.
  std::size_t lineStart_ = text_.size();
};

// `body` comes without a final line break, since one is added here. "M1 #P" with "| aaaa #P" gives
// three lines, 38 bytes with their CR LFs.
void AppendDefinition(std::string& text, std::string_view header, std::string_view body) {
  text.append("!!DEF!! ").append(header).append("\r\n");
  text.append(body).append("\r\n!!ENDDEF!!\r\n");
}

std::string CallPattern(std::string_view name) {
  std::string pattern("!!");
  pattern.append(name).append("!!");
  return pattern;
}

std::string NumberedName(std::string_view prefix, std::size_t number) {
  std::string name(prefix);
  name.append(std::to_string(number));
  return name;
}

// Defines M1 to M`count` alike, "| aaaa #P" each.
void DefineCommonMacros(std::string& text, std::size_t count) {
  for (std::size_t k = 1; k <= count; ++k)
    AppendDefinition(text, NumberedName("M", k) + " #P", "| aaaa #P");
}

// The call patterns of the macros numbered `numbers`.
std::vector<std::string> CommonCalls(const std::vector<std::size_t>& numbers) {
  std::vector<std::string> calls;
  for (std::size_t k : numbers)
    calls.push_back(CallPattern(NumberedName("M", k)));
  return calls;
}

// 1 to `count`.
std::vector<std::size_t> FirstNumbers(std::size_t count) {
  std::vector<std::size_t> numbers;
  for (std::size_t k = 1; k <= count; ++k)
    numbers.push_back(k);
  return numbers;
}

// Lines of two calls each, the calls going round `calls`, until the text
// holds `minBytes` bytes.
void CommonLines(std::string& text, std::size_t minBytes, const std::vector<std::string>& calls,
                 Random& random) {
  ProseWriter prose(text, random);
  std::size_t next = 0;
  // Definitions already in `text` count towards `minBytes`, and the size is checked only between
  // lines, so the last line is whole.
  while (text.size() < minBytes) {
    for (std::size_t column : {20, 50}) {
      prose.WordsTo(column);
      prose.Token(calls[next]);
      prose.Word();
      // `next` carries over from line to line: with 20 calls the first line takes M1 and M2, the
      // tenth M19 and M20, and the eleventh starts again. `calls` must not be empty.
      next = (next + 1) % calls.size();
    }
    prose.Line();
  }
}

// M1 to M`macroCount`, then lines calling them in turn.
void CommonText(std::string& text, std::size_t minBytes, std::size_t macroCount, Random& random) {
  DefineCommonMacros(text, macroCount);
  CommonLines(text, minBytes, CommonCalls(FirstNumbers(macroCount)), random);
}

// M1 to M1000, then lines calling 20 of them spread evenly over the table.
void TwentyOfThousandText(std::string& text, std::size_t minBytes, Random& random) {
  constexpr std::size_t kDefined = 1000;
  constexpr std::size_t kCalled = 20;
  DefineCommonMacros(text, kDefined);
  std::vector<std::size_t> numbers;
  // Multiplying before dividing gives 1 + 1000 / 20 = 51 for i = 1 and 1 + 19000 / 20 = 951 for i
  // = 19.
  for (std::size_t i = 0; i < kCalled; ++i)
    numbers.push_back(1 + i * kDefined / kCalled);
  CommonLines(text, minBytes, CommonCalls(numbers), random);
}

void NearMissText(std::string& text, std::size_t minBytes, Random& random) {
  // "!!ENDDEF!!" is a whole mark, but no definition is open where it stands. A whole "!!DEF!!"
  // must stay out of this list, as it would open one in the middle of the prose.
  constexpr std::string_view kNearMisses[] = {
      "!!M1",    "!!M1!", "!M1!!",  "!!M!!",  "!!M11!!",   "!!m1!!",
      "!!M1 !!", "!!DEF", "!DEF!!", "!!DEF!", "!!ENDDEF!", "!!ENDDEF!!",
  };
  AppendDefinition(text, "M1 #P", "| aaaa #P");
  ProseWriter prose(text, random);
  for (std::size_t line = 0; text.size() < minBytes; ++line) {
    if (line % 8 == 7) {
      std::string run(64 + random.Below(448), '!');
      if (line % 16 == 15)
        run.append("M1!!");  // the run's last two marks open a call
      prose.Token(run);
      prose.Word();
    }
    for (std::size_t column : {10, 30, 50}) {
      prose.WordsTo(column);
      prose.Token(kNearMisses[random.Below(std::size(kNearMisses))]);
    }
    prose.WordsTo(60);
    prose.Token("!!M1!!");
    prose.Word();
    prose.Line();
  }
}

// Cycles through `alphabet` for `length` characters after `first`.
std::string LongWord(char first, std::string_view alphabet, std::size_t length) {
  std::string word(1, first);
  // `length` counts `first` too: 300 gives `first` and 299 characters from `alphabet`, starting at
  // its index 0.
  while (word.size() < length)
    word.push_back(alphabet[(word.size() - 1) % alphabet.size()]);
  return word;
}

void LongNameText(std::string& text, std::size_t minBytes, Random& random) {
  const std::string name = LongWord('L', "abcdefghijklmnopqrstuvwxyz0123456789", 300);
  const std::string param = LongWord('#', "parameter", 300);
  AppendDefinition(text, name + " " + param, "| aaaa " + param);
  const std::string call = CallPattern(name);
  // One differs from the call in its first character, one lacks the name's
  // last character.
  std::string firstMissed = call;
  // Index 2 is the name's first character, behind the opening "!!".
  firstMissed[2] = 'K';
  const std::string lastMissed = CallPattern(std::string_view(name).substr(0, name.size() - 1));
  ProseWriter prose(text, random);
  while (text.size() < minBytes) {
    // The columns allow for 300-character names: a call pattern set at column 10 to 20 takes 305
    // bytes with its blank and ends at 315 to 325, so WordsTo(330) still puts a word behind it.
    prose.WordsTo(10);
    prose.Token(firstMissed);
    prose.WordsTo(330);
    prose.Token(call);
    prose.Word();
    prose.WordsTo(660);
    prose.Token(lastMissed);
    prose.WordsTo(700);
    prose.EndLine();
  }
}

void FiftyParameterText(std::string& text, std::size_t minBytes, Random& random) {
  std::string header("P50");
  std::string body("|");
  for (std::size_t k = 1; k <= 50; ++k) {
    std::string param("#P");
    if (k < 10)
      param.push_back('0');  // two digits: no name is the start of another
    param.append(std::to_string(k));
    header.append(" ").append(param);
    body.append(" ").append(param);
  }
  AppendDefinition(text, header, body);
  ProseWriter prose(text, random);
  while (text.size() < minBytes) {
    prose.WordsTo(40);
    prose.Token("!!P50!!");
    // One word for each parameter. The length is checked after every word, so line breaks fall
    // among the arguments, while a comma or full stop sticks to its word and leaves the count at
    // 50.
    for (int k = 0; k < 50; ++k) {
      prose.Word();
      prose.EndLineIfFull();
    }
    prose.Line();
    prose.Line();
  }
}

void ThousandMacroText(std::string& text, std::size_t minBytes, Random& random) {
  constexpr std::size_t kMacros = 1000;
  for (std::size_t k = 1; k <= kMacros; ++k)
    AppendDefinition(text, NumberedName("M", k) + " #P", "| aaaa #P");
  ProseWriter prose(text, random);
  for (std::size_t line = 0; text.size() < minBytes; ++line) {
    if (line % 4 == 0) {
      prose.WordsTo(30);
      prose.Token(CallPattern(NumberedName("M", line / 4 % kMacros + 1)));
      prose.Word();
    }
    prose.Line();
  }
}

void LongBodyText(std::string& text, std::size_t minBytes, Random& random) {
  constexpr std::size_t kBodyBytes = 100 * 1024;
  std::string body;
  // The body draws from the same `random` as the prose after it, so changing kBodyBytes changes
  // that prose too.
  ProseWriter bodyProse(body, random);
  while (body.size() < kBodyBytes) {
    bodyProse.WordsTo(25);
    bodyProse.Token("#P");
    bodyProse.WordsTo(55);
    bodyProse.Token("#Q");
    bodyProse.Line();
  }
  // bodyProse must not write after this: its line start now lies past the end of `body`, and
  // LineLength would wrap around.
  body.resize(body.size() - 2);  // AppendDefinition ends the last line
  AppendDefinition(text, "B #P #Q", body);
  ProseWriter prose(text, random);
  for (std::size_t line = 0; text.size() < minBytes; ++line) {
    // 1280 lines of about 80 bytes make about 100 KiB, the size of one body. The first line
    // already has a call, and the two words behind it are the arguments for #P and #Q.
    if (line % 1280 == 0) {
      prose.WordsTo(30);
      prose.Token("!!B!!");
      prose.Word();
      prose.Word();
    }
    prose.Line();
  }
}

void DefinitionOnlyText(std::string& text, std::size_t minBytes, Random& random) {
  // `k` only grows, so each macro has a name of its own. The body is never ended with EndLine,
  // because AppendDefinition adds its CR LF.
  for (std::size_t k = 1; text.size() < minBytes; ++k) {
    std::string body;
    ProseWriter prose(body, random);
    prose.WordsTo(20);
    prose.Token("#A");
    prose.WordsTo(50);
    prose.Token("#B");
    prose.WordsTo(ProseWriter::kLineBytes);
    AppendDefinition(text, NumberedName("D", k) + " #A #B", body);
  }
}

// Every shape's own sequence.
Random ShapeRandom(TextShape shape) {
  // The shape's numeric value goes into the seed, so inserting or reordering enumerators of
  // TextShape changes the texts of those that move. No shape's sum is 0, which Random could not
  // use.
  return Random(0x9E3779B97F4A7C15u + static_cast<std::uint64_t>(shape));
}

}  // namespace

std::string_view ShapeName(TextShape shape) {
  // Without a default label, compilers that check switches over enums can report a shape that has
  // no case.
  switch (shape) {
    case TextShape::kCommonOneMacro:
      return "common_1_macro";
    case TextShape::kCommonTwentyMacros:
      return "common_20_macros";
    case TextShape::kNearMisses:
      return "near_misses";
    case TextShape::kLongNames:
      return "names_of_300";
    case TextShape::kFiftyParameters:
      return "50_parameters";
    case TextShape::kThousandMacros:
      return "1000_macros";
    case TextShape::kLongBody:
      return "body_of_100k";
    case TextShape::kDefinitionsOnly:
      return "definitions_only";
    case TextShape::kCommonThousandMacros:
      return "common_1000_macros";
    case TextShape::kThousandDefinedTwentyCalled:
      return "1000_defined_20_called";
  }
  return "unknown";
}

std::string GenerateText(TextShape shape, std::size_t minBytes) {
  std::string text;
  // The extra 128 KiB covers all that a text can pass `minBytes` by, at most the 100 KiB
  // definition of kLongBody and a little more, so appending does not reallocate.
  text.reserve(minBytes + 128 * 1024);
  Random random = ShapeRandom(shape);
  switch (shape) {
    case TextShape::kCommonOneMacro:
      CommonText(text, minBytes, 1, random);
      break;
    case TextShape::kCommonTwentyMacros:
      CommonText(text, minBytes, 20, random);
      break;
    case TextShape::kNearMisses:
      NearMissText(text, minBytes, random);
      break;
    case TextShape::kLongNames:
      LongNameText(text, minBytes, random);
      break;
    case TextShape::kFiftyParameters:
      FiftyParameterText(text, minBytes, random);
      break;
    case TextShape::kThousandMacros:
      ThousandMacroText(text, minBytes, random);
      break;
    case TextShape::kLongBody:
      LongBodyText(text, minBytes, random);
      break;
    case TextShape::kDefinitionsOnly:
      DefinitionOnlyText(text, minBytes, random);
      break;
    case TextShape::kCommonThousandMacros:
      CommonText(text, minBytes, 1000, random);
      break;
    case TextShape::kThousandDefinedTwentyCalled:
      TwentyOfThousandText(text, minBytes, random);
      break;
  }
  return text;
}

std::string GenerateOneCalledText(std::size_t definedMacros, std::size_t minBytes) {
  std::string text;
  DefineCommonMacros(text, definedMacros);
  text.reserve(text.size() + minBytes + 128 * 1024);
  // The definitions draw no random numbers and the seed does not depend on `definedMacros`, which
  // keeps the lines the same for every table size.
  Random random = ShapeRandom(TextShape::kCommonOneMacro);
  // CommonLines counts what `text` already holds, so the definitions' size is added to the target:
  // 38 + `minBytes` for one macro.
  CommonLines(text, text.size() + minBytes, CommonCalls({1}), random);
  return text;
}

}  // namespace makro::bench
