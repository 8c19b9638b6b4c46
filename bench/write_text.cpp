// Writes a generated text to a file, for timing whole programs on it:
//
//   write_text SHAPE MIB FILE    the text of SHAPE of at least MIB MiB
//   write_text --list            the names of the shapes, one a line
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// bench
#include "bench/generated_texts.h"

namespace {

using makro::bench::kAllShapes;
using makro::bench::ShapeName;

int Usage() {
  std::fprintf(stderr, "usage: write_text SHAPE MIB FILE | write_text --list\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const auto shape : kAllShapes)
      std::printf("%.*s\n", static_cast<int>(ShapeName(shape).size()), ShapeName(shape).data());
    return 0;
  }
  if (argc != 4)
    return Usage();
  const std::size_t mebibytes = std::strtoull(argv[2], nullptr, 10);
  for (const auto shape : kAllShapes) {
    if (ShapeName(shape) != argv[1])
      continue;
    const std::string text = makro::bench::GenerateText(shape, mebibytes << 20);
    std::ofstream file(argv[3], std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "write_text: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "write_text: no shape named %s\n", argv[1]);
  return Usage();
}
