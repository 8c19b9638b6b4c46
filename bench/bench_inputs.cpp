#include "bench_inputs.h"

#include <optional>

#include "heap_policy.h"
#include "macro_collection.h"

namespace makro::bench {
namespace {

// The benchmarks hold their texts under the same heap policy as makro and
// the window, so a run measures the engine rather than fresh page faults.
[[maybe_unused]] const bool kHeapPolicySet = (KeepLongTextsInHeap(), true);

// One cached value and the shape and size it was made for.
template <typename Value>
struct Slot {
  TextShape shape{};
  std::size_t mebibytes = 0;
  std::optional<Value> value;

  [[nodiscard]] bool Holds(TextShape s, std::size_t m) const {
    return value && shape == s && mebibytes == m;
  }
};

}  // namespace

const std::string& GeneratedText(TextShape shape, std::size_t mebibytes) {
  static Slot<std::string> slot;
  if (!slot.Holds(shape, mebibytes)) {
    slot.value.reset();  // free the old text before making the new one
    slot.value = GenerateText(shape, mebibytes * kMebibyte);
    slot.shape = shape;
    slot.mebibytes = mebibytes;
  }
  return *slot.value;
}

const CollectedText& CollectedInput(TextShape shape, std::size_t mebibytes) {
  static Slot<CollectedText> slot;
  if (!slot.Holds(shape, mebibytes)) {
    slot.value.reset();
    const std::string text = GenerateText(shape, mebibytes * kMebibyte);
    CollectedText& collected = slot.value.emplace();
    collected.table.ResetMacroCount();
    CollectMacros(text, collected.table, collected.rest);
    collected.textBytes = text.size();
    slot.shape = shape;
    slot.mebibytes = mebibytes;
  }
  return *slot.value;
}

}  // namespace makro::bench
