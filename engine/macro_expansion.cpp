#include "macro_expansion.h"

#include "call_sites.h"
#include "indexed_text.h"
#include "single_pass.h"

namespace makro {
namespace {

// The passes over a text in one piece, for a table whose names the call
// sites cannot index.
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

class IndexedPasses {
 public:
  IndexedPasses(std::string text, const detail::CallNames& names) : text_(std::move(text), names) {}

  detail::PassOutcome Pass(const MacroTable& table, std::int32_t row,
                           const detail::PassBounds& bounds) {
    return text_.Pass(table, row, bounds);
  }
  [[nodiscard]] std::string Text() const { return text_.Joined(); }
  [[nodiscard]] ExpandedText Take() { return text_.Take(); }

 private:
  detail::IndexedText text_;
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
  const detail::CallNames names(table);
  if (!names.Indexable()) {
    FlatText passes(std::move(text));
    return RunPasses(passes, table, control, result);
  }
  IndexedPasses passes(std::move(text), names);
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
