#include "bench/bench_inputs.h"

#include <optional>
#include <utility>

#include "engine/macro_collection.h"
#include "system/heap_policy.h"

namespace makro::bench {
namespace {

// The benchmarks hold their texts under the same heap policy as makro, so a
// run measures the engine rather than fresh page faults.
[[maybe_unused]] const bool kHeapPolicySet = (KeepLongTextsInHeap(), true);

// One cached value and what it was made for.
template <typename Key, typename Value>
struct Slot {
  Key key{};
  std::optional<Value> value;

  [[nodiscard]] bool Holds(const Key& k) const { return value && key == k; }
};

// `slot`'s collected text for `key`, collected anew from `generate()` when
// the slot holds another; the generated text is not kept.
template <typename Key, typename Generate>
const CollectedText& Collected(Slot<Key, CollectedText>& slot, const Key& key, Generate generate) {
  if (!slot.Holds(key)) {
    slot.value.reset();  // free the old input before making the new one
    const std::string text = generate();
    CollectedText& collected = slot.value.emplace();
    collected.table.ResetMacroCount();
    CollectMacros(text, collected.table, collected.rest);
    collected.textBytes = text.size();
    slot.key = key;
  }
  return *slot.value;
}

}  // namespace

const std::string& GeneratedText(TextShape shape, std::size_t mebibytes) {
  static Slot<std::pair<TextShape, std::size_t>, std::string> slot;
  const std::pair key{shape, mebibytes};
  if (!slot.Holds(key)) {
    slot.value.reset();  // free the old text before making the new one
    slot.value = GenerateText(shape, mebibytes * kMebibyte);
    slot.key = key;
  }
  return *slot.value;
}

const CollectedText& CollectedInput(TextShape shape, std::size_t mebibytes) {
  static Slot<std::pair<TextShape, std::size_t>, CollectedText> slot;
  return Collected(slot, std::pair{shape, mebibytes},
                   [&] { return GenerateText(shape, mebibytes * kMebibyte); });
}

const CollectedText& CollectedOneCalledInput(std::size_t definedMacros, std::size_t mebibytes) {
  static Slot<std::pair<std::size_t, std::size_t>, CollectedText> slot;
  return Collected(slot, std::pair{definedMacros, mebibytes},
                   [&] { return GenerateOneCalledText(definedMacros, mebibytes * kMebibyte); });
}

}  // namespace makro::bench
