#include "engine/name_shapes.h"

namespace makro::detail {

NameShape::NameShape(const CallNames& names, std::string_view params, std::string_view body)
    : macro(params, body), bodyMayCall(macro.body.find('!') != std::string::npos) {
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
    : table_(table), names_(names), shapes_(names.Count()) {}

const NameShape& NameShapes::Make(std::uint32_t name) {
  const std::int32_t first = names_.FirstRow(name);
  std::unique_ptr<NameShape>& shape = shapes_[name];
  shape = std::make_unique<NameShape>(names_, table_.Cell(kParamsColumn, first),
                                      table_.Cell(kBodyColumn, first));
  return *shape;
}

void NameShapes::MakeAll() {
  for (std::uint32_t name = 0; name < names_.Count(); ++name)
    (void)Of(name);
}

}  // namespace makro::detail
