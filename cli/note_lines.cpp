#include "cli/note_lines.h"

// common
#include "common/cp1250.h"

// Qt
#include <QByteArray>

// std
#include <algorithm>

namespace makro::cli {

QString PassTextName(std::int32_t pass) {
  return QStringLiteral("<%1. menet>").arg(pass);
}

QString StandardInputName() {
  return QStringLiteral("<szabványos bemenet>");
}

QString StandardOutputName() {
  return QStringLiteral("<szabványos kimenet>");
}

std::string DiagnosticLine(const QString& file, std::int32_t line, std::int32_t column,
                           std::string_view text) {
  QString message = DecodeCp1250(text);
  message.replace(u'\r', QStringLiteral("\\r"));
  message.replace(u'\n', QStringLiteral("\\n"));
  const QByteArray bytes =
      QStringLiteral("%1:%2:%3: %4\n").arg(file).arg(line).arg(column).arg(message).toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string MarkedPassText(std::string_view text, std::span<const InsertedBytes> inserted) {
  std::string out;
  out.reserve(text.size() + text.size() / 4 + 1);
  // The first insertion that may still reach the line being marked; those
  // before it ended on earlier lines.
  std::size_t first = 0;
  std::string marks;
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    const std::size_t newline = text.find('\n', lineStart);
    const std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline + 1;
    out.append(text.substr(lineStart, lineEnd - lineStart));
    if (newline == std::string_view::npos)
      out.push_back('\n');
    // The bytes that can carry a mark: the line without its line break.
    std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
    if (contentEnd > lineStart && text[contentEnd - 1] == '\r')
      --contentEnd;

    // The places on this line: up to its end, and the text's end on the last.
    const std::size_t placesEnd = lineEnd == text.size() ? lineEnd + 1 : lineEnd;
    while (first < inserted.size() && inserted[first].offset + inserted[first].length < lineStart)
      ++first;
    marks.clear();
    const auto mark = [&](std::size_t at, char sign) {
      const std::size_t column = at - lineStart;
      // The gap keeps the line's TABs, so that the marks stay beneath their bytes.
      for (std::size_t c = marks.size(); c <= column; ++c)
        marks.push_back(lineStart + c < contentEnd && text[lineStart + c] == '\t' ? '\t' : ' ');
      marks[column] = sign;
    };
    for (std::size_t i = first; i < inserted.size() && inserted[i].offset < placesEnd; ++i) {
      const InsertedBytes& run = inserted[i];
      const std::size_t end = run.offset + run.length;
      if (run.offset >= lineStart && (run.offset >= contentEnd || run.length == 0)) {
        // Its place, but none of its bytes, is on this line: an empty body,
        // or one that begins with the line break.
        mark(std::min(run.offset, contentEnd), '^');
        continue;
      }
      for (std::size_t at = std::max(run.offset, lineStart); at < std::min(end, contentEnd); ++at)
        mark(at, at == run.offset ? '^' : '~');
    }
    if (!marks.empty()) {
      out.append(marks);
      out.push_back('\n');
    }
    lineStart = lineEnd;
  }
  return out;
}

}  // namespace makro::cli
