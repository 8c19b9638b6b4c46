/*
 * Works out once per call name what its calls need from the macro, so repeated calls do not parse
 * the body again. The NameShapes constructor fills only the lengths and row numbers; Make adds the
 * shape on first request, or MakeAll does so for all names before threads share the object.
 */
#include "engine/name_shapes.h"

#include <cstring>

namespace makro::detail {

NameShape::NameShape(const CallNames& names, std::string_view params, std::string_view body)
    : macro(params, body), bodyMayCall(macro.body.find('!') != std::string::npos) {
  // Scanned with row 0, not a caller's row, since the sites serve calls from different rows;
  // AddBodySites filters them by row.
  if (macro.paramNames.empty())
    names.Scan(macro.body, 0, 0, 0, bodySites);
  for (const std::string_view piece : macro.bodyPieces)
    piecesBytes += piece.size();
}

void NameShape::AddBodySites(const CallNames& names, std::string_view body, std::int32_t row,
                             std::size_t base, std::vector<CallSite>& sites) const {
  if (macro.paramNames.empty()) {
    for (const CallSite& site : bodySites) {
      if (names.KeptAfter(site.name, row))
        sites.push_back({SiteOffset(base + site.offset), site.name});
    }
    return;
  }
  const std::uint32_t at = SiteOffset(base);
  if (bodyMayCall)
    names.Scan(body, 0, row, at, sites);
}

NameShapes::NameShapes(const MacroTable& table, const CallNames& names)
    : table_(table), names_(names), shapes_(names.Count()), calls_(names.Count()) {
  for (std::uint32_t name = 0; name < names.Count(); ++name) {
    CallShape& call = calls_[name];
    call.callLength = names.CallLength(name);
    call.firstRow = names.FirstRow(name);
    call.lastRow = names.LastRow(name);
  }
}

const NameShape& NameShapes::Make(std::uint32_t name) {
  const std::int32_t first = names_.FirstRow(name);
  std::unique_ptr<NameShape>& shape = shapes_[name];
  shape = std::make_unique<NameShape>(names_, table_.Cell(kParamsColumn, first),
                                      table_.Cell(kBodyColumn, first));
  CallShape& call = calls_[name];
  // The shape has its own heap block and shapes_ is never resized, so this pointer lasts as long
  // as the object.
  call.shape = shape.get();
  call.bodyMayHoldSites = shape->BodyMayHoldSites();
  const std::vector<std::string_view>& pieces = shape->macro.bodyPieces;
  const bool fits = shape->macro.paramNames.size() == 1 &&
                    pieces.size() + shape->piecesBytes <= CallShape::kPackedRoom;
  // With parameter "#P", body "| aaaa #P" gives pieces of 7 and 0 bytes: 2 + 7 fits in 36, so
  // packed holds lengths 7, 0, then the 7 bytes.
  if (fits) {
    char* at = call.packed + pieces.size();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      call.packed[i] = static_cast<char>(pieces[i].size());
      if (!pieces[i].empty())
        std::memcpy(at, pieces[i].data(), pieces[i].size());
      at += pieces[i].size();
    }
    call.packedPieces = static_cast<std::uint8_t>(pieces.size());
    call.packedBytes = static_cast<std::uint8_t>(shape->piecesBytes);
  }
  return *shape;
}

void NameShapes::MakeAll() {
  for (std::uint32_t name = 0; name < names_.Count(); ++name)
    (void)Of(name);
}

}  // namespace makro::detail
