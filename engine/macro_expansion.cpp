#include "engine/macro_expansion.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/call_sites.h"
#include "engine/engine_check.h"
#include "engine/expansion_notes.h"
#include "engine/indexed_text.h"
#include "engine/single_pass.h"

namespace makro {
namespace {

// The text to expand: a string of the expansion's own, or bytes that a
// holder keeps, which the roads read where they lie.
struct Input {
  std::string own;
  std::string_view held;
  std::shared_ptr<const void> holder;

  [[nodiscard]] std::string_view Bytes() const { return holder ? held : std::string_view(own); }
  // For the noted road, which works on a string of its own.
  [[nodiscard]] std::string TakeString() { return holder ? std::string(held) : std::move(own); }
};

// The passes over the text in one piece. A text held where it lies is read
// there by the first pass that changes it, never copied as a whole.
class FlatText {
 public:
  explicit FlatText(Input text)
      : text_(std::move(text.own)), held_(text.held), holder_(std::move(text.holder)) {}

  detail::PassOutcome Pass(const MacroTable& table, std::int32_t row,
                           const detail::PassBounds& bounds) {
    // A text that may still grow to the bound is given room for all of it,
    // once: grown step by step, its copies would each be placed past the
    // blocks of the last, and the heap, which keeps what it was given,
    // would hold every size the text passed through besides the two texts.
    if (Size() > bounds.maxBytes / 4 && output_.capacity() < bounds.maxBytes) {
      std::string().swap(output_);
      output_.reserve(bounds.maxBytes);
    }
    const detail::PassOutcome outcome =
        detail::ExpandPass(Text(), table, table.Cell(kNameColumn, row), output_, bounds);
    if (outcome == detail::PassOutcome::kExpanded) {
      text_.swap(output_);
      held_ = {};
      holder_.reset();
    }
    return outcome;
  }
  [[nodiscard]] std::string_view Text() const { return holder_ ? held_ : std::string_view(text_); }
  [[nodiscard]] std::size_t Size() const { return Text().size(); }
  [[nodiscard]] ExpandedText Take() {
    return holder_ ? ExpandedText(held_, std::move(holder_)) : ExpandedText(std::move(text_));
  }

 private:
  std::string text_;
  // The text while no pass has changed it, when its bytes are held.
  std::string_view held_;
  std::shared_ptr<const void> holder_;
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
  [[nodiscard]] std::size_t Size() const { return text_.Size(); }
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
        break;
      case detail::PassOutcome::kExpanded:
        MAKRO_CHECK(passes.Size() <= control.maxTextBytes, "a pass's text passes the bound");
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

bool AsksBetweenPasses(const ExpansionControl& control) {
  return control.keepGoing || control.afterPass;
}

// A text in pieces as the roads take it: one piece that a holder keeps
// stays where it lies, any other text is joined.
Input InputOf(ExpandedText text) {
  if (text.Holder() == nullptr || text.Pieces().size() != 1)
    return Input{text.TakeJoined(), {}, {}};
  return Input{{}, text.Pieces().front(), text.Holder()};
}

// Cuts `text` into blocks of about `blockBytes`, in `indexed`.
void Index(Input text, const MacroTable& table, const detail::CallNames& names,
           std::size_t blockBytes, std::optional<detail::IndexedText>& indexed) {
  if (text.holder)
    indexed.emplace(text.held, std::move(text.holder), table, names, blockBytes);
  else
    indexed.emplace(std::move(text.own), table, names, blockBytes);
}

// The expansion on `road`; `names`, the table's call names, are there for
// the roads over blocks. The noted road, like the whole-text one, runs
// every pass over the whole text and needs none.
ExpansionOutcome ExpandOn(detail::ExpansionRoad road, Input text, const MacroTable& table,
                          const std::optional<detail::CallNames>& names,
                          const ExpansionControl& control, ExpandedText& result) {
  using detail::ExpansionRoad;
  MAKRO_CHECK(names || road == ExpansionRoad::kUnchanged || road == ExpansionRoad::kWholeText ||
                  road == ExpansionRoad::kNoted,
              "a road over blocks without the table's call names");
  result = ExpandedText();
  switch (road) {
    case ExpansionRoad::kUnchanged:
      result = text.holder ? ExpandedText(text.held, std::move(text.holder))
                           : ExpandedText(std::move(text.own));
      return ExpansionOutcome::kDone;
    case ExpansionRoad::kWholeText: {
      FlatText passes(std::move(text));
      return RunPasses(passes, table, control, result);
    }
    case ExpansionRoad::kIndexedPasses: {
      std::optional<detail::IndexedText> indexed;
      Index(std::move(text), table, *names, detail::IndexedText::kBlockBytes, indexed);
      IndexedPasses passes(*indexed);
      return RunPasses(passes, table, control, result);
    }
    case ExpansionRoad::kNoted:
      return detail::ExpandOnNotedRoad(text.TakeString(), table, control, result);
    case ExpansionRoad::kIndexedAllAtOnce:
    case ExpansionRoad::kSweptAheadOnThreads: {
      const bool ahead = road == ExpansionRoad::kSweptAheadOnThreads;
      std::optional<detail::IndexedText> made;
      Index(std::move(text), table, *names,
            ahead ? detail::IndexedText::kSweptBlockBytes : detail::IndexedText::kBlockBytes, made);
      detail::IndexedText& indexed = *made;
      const detail::PassOutcome outcome = indexed.PassAll(
          {control.maxTextBytes, {}}, ahead ? detail::SweepAheadThreads() : 0, control.front);
      if (outcome == detail::PassOutcome::kTooLarge)
        return ExpansionOutcome::kTooLarge;
      MAKRO_CHECK(outcome == detail::PassOutcome::kNoCall || indexed.Size() <= control.maxTextBytes,
                  "the passes' text passes the bound");
      result = indexed.Take();
      return ExpansionOutcome::kDone;
    }
  }
  MAKRO_CHECK(false, "an expansion on no road");
  return ExpansionOutcome::kDone;
}

}  // namespace

void ExpandMacro(std::string& text, const MacroTable& table, std::string_view name,
                 std::string& result) {
  result.clear();
  if (detail::ExpandPass(text, table, name, result, {}) == detail::PassOutcome::kNoCall)
    result = text;
}

namespace {

ExpansionOutcome ExpandOnChosenRoad(Input text, const MacroTable& table,
                                    const ExpansionControl& control, ExpandedText& result) {
  std::optional<detail::CallNames> names;
  const detail::ExpansionRoad road = detail::ChooseRoad(
      text.Bytes(), table, AsksBetweenPasses(control), names, control.notes != nullptr);
  MAKRO_CHECK(
      !names || detail::RoadTakes(road, text.Bytes(), table, AsksBetweenPasses(control), *names),
      "a road chosen for a case it cannot take");
  return ExpandOn(road, std::move(text), table, names, control, result);
}

}  // namespace

ExpansionOutcome ExpandAllMacrosWithin(std::string text, const MacroTable& table,
                                       const ExpansionControl& control, ExpandedText& result) {
  return ExpandOnChosenRoad(Input{std::move(text), {}, {}}, table, control, result);
}

ExpansionOutcome ExpandAllMacrosWithin(ExpandedText text, const MacroTable& table,
                                       const ExpansionControl& control, ExpandedText& result) {
  return ExpandOnChosenRoad(InputOf(std::move(text)), table, control, result);
}

void ExpandAllMacros(std::string& text, const MacroTable& table, std::string& result) {
  ExpandedText expanded;
  // Without bounds nothing stops a pass, so the outcome is always kDone.
  [[maybe_unused]] const ExpansionOutcome done =
      ExpandAllMacrosWithin(std::move(text), table, {}, expanded);
  result = expanded.TakeJoined();
  text = result;
}

namespace detail {

namespace {

ExpansionOutcome ExpandOnForcedRoad(ExpansionRoad road, Input text, const MacroTable& table,
                                    const ExpansionControl& control, ExpandedText& result) {
  std::optional<CallNames> names;
  names.emplace(table);
  MAKRO_CHECK(RoadTakes(road, text.Bytes(), table, AsksBetweenPasses(control), *names),
              "a road forced on a case it cannot take");
  return ExpandOn(road, std::move(text), table, names, control, result);
}

}  // namespace

ExpansionOutcome ExpandOnRoad(ExpansionRoad road, std::string text, const MacroTable& table,
                              const ExpansionControl& control, ExpandedText& result) {
  return ExpandOnForcedRoad(road, Input{std::move(text), {}, {}}, table, control, result);
}

ExpansionOutcome ExpandOnRoad(ExpansionRoad road, ExpandedText text, const MacroTable& table,
                              const ExpansionControl& control, ExpandedText& result) {
  return ExpandOnForcedRoad(road, InputOf(std::move(text)), table, control, result);
}

}  // namespace detail

}  // namespace makro
