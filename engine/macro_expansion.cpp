#include "engine/macro_expansion.h"

#include "engine/call_sites.h"
#include "engine/indexed_text.h"
#include "engine/single_pass.h"

namespace makro {
namespace {

// Up to this many distinct names, the passes run over the text in one piece:
// measured side by side on 32 MiB of the common shape, 20 names take 0.54 s
// that way and 0.61 s over blocks, 40 names 0.71 s and 0.67 s.
constexpr std::uint32_t kFewNames = 24;

// The passes over a text in one piece.
class FlatText {
 public:
  explicit FlatText(std::string text) : text_(std::move(text)) {}

  detail::PassOutcome Pass(const MacroTable& table, std::int32_t row,
                           const detail::PassBounds& bounds) {
    const detail::PassOutcome outcome =
        detail::ExpandPass(text_, table, table.Cell(kNameColumn, row), output_, bounds);
    if (outcome == detail::PassOutcome::kExpanded)
      text_.swap(output_);
    return outcome;
  }
  [[nodiscard]] std::string_view Text() const { return text_; }
  [[nodiscard]] ExpandedText Take() { return ExpandedText(std::move(text_)); }

 private:
  std::string text_;
  std::string output_;
};

// The passes over a text in blocks, one after the other.
class IndexedPasses {
 public:
  explicit IndexedPasses(detail::IndexedText& text) : text_(text) {}

  detail::PassOutcome Pass(const MacroTable&, std::int32_t row, const detail::PassBounds& bounds) {
    return text_.Pass(row, bounds);
  }
  [[nodiscard]] std::string Text() const { return text_.Joined(); }
  [[nodiscard]] ExpandedText Take() { return text_.Take(); }

 private:
  detail::IndexedText& text_;
};

// The passes of rows 1 to table.MacroCount() over `passes`, asking and
// telling as `control` wants.
template <typename Passes>
ExpansionOutcome RunPasses(Passes& passes, const MacroTable& table, const ExpansionControl& control,
                           ExpandedText& result) {
  const std::int32_t passCount = table.MacroCount();
  std::int32_t passesDone = 0;
  detail::PassBounds bounds{control.maxTextBytes, {}};
  if (control.keepGoing)
    bounds.keepGoing = [&] { return control.keepGoing(passesDone, passCount); };
  for (std::int32_t row = 1; row <= passCount; ++row, ++passesDone) {
    if (bounds.keepGoing && !bounds.keepGoing())
      return ExpansionOutcome::kCancelled;
    switch (passes.Pass(table, row, bounds)) {
      case detail::PassOutcome::kNoCall:
      case detail::PassOutcome::kExpanded:
        break;
      case detail::PassOutcome::kTooLarge:
        return ExpansionOutcome::kTooLarge;
      case detail::PassOutcome::kCancelled:
        return ExpansionOutcome::kCancelled;
    }
    if (control.afterPass)
      control.afterPass(row, table.Cell(kNameColumn, row), passes.Text());
  }
  result = passes.Take();
  return ExpansionOutcome::kDone;
}

}  // namespace

void ExpandMacro(std::string& text, const MacroTable& table, std::string_view name,
                 std::string& result) {
  result.clear();
  if (detail::ExpandPass(text, table, name, result, {}) == detail::PassOutcome::kNoCall)
    result = text;
}

ExpansionOutcome ExpandAllMacrosWithin(std::string text, const MacroTable& table,
                                       const ExpansionControl& control, ExpandedText& result) {
  result = ExpandedText();
  if (table.MacroCount() == 0) {
    result = ExpandedText(std::move(text));
    return ExpansionOutcome::kDone;
  }
  // Every call pattern holds "!!", so a text without one comes through every
  // pass unchanged: when nobody asks between the passes or looks at them,
  // a table of any size then costs nothing.
  if (!control.keepGoing && !control.afterPass && text.find("!!") == std::string::npos) {
    result = ExpandedText(std::move(text));
    return ExpansionOutcome::kDone;
  }
  const detail::CallNames names(table);
  // Nobody asks between the passes or looks at them: each block can go
  // through all its passes at once, those of a long text on several threads.
  const bool allAtOnce = !control.keepGoing && !control.afterPass;
  const bool onThreads = allAtOnce && detail::IndexedText::SweepsAhead(text.size(), names.Count());
  // Otherwise, with a few names the passes cost a few searches of the text
  // in one piece, no more than an index of its calls; with one, every pass
  // looks for the same calls.
  if (!names.Indexable() || (names.Count() <= kFewNames && !onThreads)) {
    FlatText passes(std::move(text));
    return RunPasses(passes, table, control, result);
  }
  detail::IndexedText indexed(
      std::move(text), table, names,
      onThreads ? detail::IndexedText::kSweptBlockBytes : detail::IndexedText::kBlockBytes);
  if (allAtOnce) {
    if (indexed.PassAll({control.maxTextBytes, {}}) == detail::PassOutcome::kTooLarge)
      return ExpansionOutcome::kTooLarge;
    result = indexed.Take();
    return ExpansionOutcome::kDone;
  }
  IndexedPasses passes(indexed);
  return RunPasses(passes, table, control, result);
}

void ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result) {
  ExpandedText expanded;
  // Without bounds nothing stops a pass, so the outcome is always kDone.
  [[maybe_unused]] const ExpansionOutcome done =
      ExpandAllMacrosWithin(std::move(text), table, {}, expanded);
  result = expanded.TakeJoined();
  text = result;
}

}  // namespace makro
