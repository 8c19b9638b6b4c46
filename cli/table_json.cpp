/*
 * Turns the macro table into text row by row, decoding the cells first because Qt's JSON strings
 * are Unicode.
 */
#include "cli/table_json.h"

// common
#include "common/cp1250.h"

// Qt
#include <QJsonArray>
#include <QJsonDocument>

namespace makro::cli {

std::string TableAsJsonLines(const MacroTable& table) {
  std::string lines;
  for (std::int32_t row = 1; row <= table.MacroCount(); ++row) {
    QJsonArray cells;
    for (int column = 0; column < kMacroColumnCount; ++column)
      cells.append(DecodeCp1250(table.Cell(column, row)));
    // The compact form adds no line breaks and a break within a cell is escaped, so a row stays on
    // one line.
    const QByteArray line = QJsonDocument(cells).toJson(QJsonDocument::Compact);
    lines.append(line.constData(), static_cast<std::size_t>(line.size()));
    lines.push_back('\n');
  }
  return lines;
}

}  // namespace makro::cli
