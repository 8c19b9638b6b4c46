// The macro shapes of a table's call names, made once for all the calls of a
// name, for the expansions that visit the calls of many names in one go.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/call_sites.h"
#include "engine/macro_table.h"
#include "engine/single_pass.h"

namespace makro::detail {

// The length of `pieces` pieces, `piecesBytes` together, with an argument
// `argumentBytes` long between each two, as a call of one parameter puts
// its body in; SIZE_MAX when it passes what a size holds.
[[nodiscard]] inline std::size_t JoinedLength(std::size_t pieces, std::size_t piecesBytes,
                                              std::size_t argumentBytes) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(pieces - 1, argumentBytes, &bytes) ||
      __builtin_add_overflow(bytes, piecesBytes, &bytes))
    return SIZE_MAX;
  return bytes;
}

// What a call of a name needs of its macro.
struct NameShape {
  NameShape(const CallNames& names, std::string_view params, std::string_view body);

  MacroShape macro;
  // The sites of the body of a macro without parameters, the same at every
  // call.
  std::vector<CallSite> bodySites;
  // Whether a call can be made by the body at all: arguments are words, so
  // only a body holding "!" can call.
  bool bodyMayCall = false;
  // The bytes of the body's pieces together (macro.bodyPieces): a call of
  // one parameter puts them in, and its argument between each two.
  std::size_t piecesBytes = 0;

  // The length of the body that a call of a macro of one parameter puts in,
  // its argument `argumentBytes` long; SIZE_MAX when it passes what a size
  // holds.
  [[nodiscard]] std::size_t JoinedBytes(std::size_t argumentBytes) const {
    return JoinedLength(macro.bodyPieces.size(), piecesBytes, argumentBytes);
  }

  // Whether a body that a call puts in may hold sites: AddBodySites finds
  // none otherwise.
  [[nodiscard]] bool BodyMayHoldSites() const {
    return macro.paramNames.empty() ? !bodySites.empty() : bodyMayCall;
  }

  // Appends the sites kept after `row` of a body that a call put in, `body`,
  // which begins at offset `base` of its text: the same for every call of a
  // macro without parameters, found in the body with its arguments
  // otherwise. Throws LengthLimitError when an offset would pass 4 GiB.
  void AddBodySites(const CallNames& names, std::string_view body, std::int32_t row,
                    std::size_t base, std::vector<CallSite>& sites) const;
};

// What a sweep reads at a call of a name, in one cache line: the records of
// all names lie side by side, so that in a table of many names a call
// touches one line, which a sweep can ask for a few calls ahead, rather than
// the name's row numbers, its shape and its body's pieces each in a heap
// block of its own.
struct alignas(64) CallShape {
  // The bytes `packed` holds.
  static constexpr std::size_t kPackedRoom = 36;

  // The name's shape; null until made.
  const NameShape* shape = nullptr;
  // The length of the name's call pattern, and the first and the last row
  // that name it (CallNames).
  std::size_t callLength = 0;
  std::int32_t firstRow = 0;
  std::int32_t lastRow = 0;
  // For a macro of one parameter whose body's pieces (MacroShape::bodyPieces)
  // fit in `packed`: their count, else 0. `packed` then holds their lengths,
  // one byte each, and after them their bytes back to back, `packedBytes`
  // together.
  std::uint8_t packedPieces = 0;
  std::uint8_t packedBytes = 0;
  // NameShape::BodyMayHoldSites.
  bool bodyMayHoldSites = false;
  char packed[kPackedRoom] = {};
};
static_assert(sizeof(CallShape) == 64, "a call's record is one cache line");

// The shapes by name id, each made from the name's first row when first
// asked for.
class NameShapes {
 public:
  // `table` and `names`, made from it, must outlive this object.
  NameShapes(const MacroTable& table, const CallNames& names);

  // The shape of `name`, made now if not yet.
  [[nodiscard]] const NameShape& Of(std::uint32_t name) {
    const NameShape* const made = calls_[name].shape;
    return made != nullptr ? *made : Make(name);
  }

  // The record of `name`, its shape made now if not yet.
  [[nodiscard]] const CallShape& CallOf(std::uint32_t name) {
    const CallShape& call = calls_[name];
    if (call.shape == nullptr)
      (void)Make(name);
    return call;
  }
  // Where the record of `name` lies, to ask for it ahead of its call.
  [[nodiscard]] const CallShape* CallAt(std::uint32_t name) const { return &calls_[name]; }

  // Makes every name's shape. Afterwards Of() only reads, so that several
  // threads may ask it at once.
  void MakeAll();

 private:
  [[nodiscard]] const NameShape& Make(std::uint32_t name);

  const MacroTable& table_;
  const CallNames& names_;
  std::vector<std::unique_ptr<NameShape>> shapes_;
  std::vector<CallShape> calls_;
};

}  // namespace makro::detail
