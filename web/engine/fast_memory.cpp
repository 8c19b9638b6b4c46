// The C library's copy, fill and byte search for the WebAssembly build, in
// place of emscripten's prebuilt ones, which are plain loops: the engine's
// texts are copied and searched for line ends in runs of megabytes. With
// bulk memory a copy or a fill is one instruction of the machine's own, and
// the search looks at sixteen bytes at a time. Linked into every program of
// the build, so that the library's own callers (std::string among them) use
// these too.
#include <wasm_simd128.h>

#include <cstddef>

extern "C" {

void* memcpy(void* __restrict to, const void* __restrict from, std::size_t count) {
  __builtin_memcpy(to, from, count);
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  __builtin_memmove(to, from, count);
  return to;
}

void* memset(void* to, int byte, std::size_t count) {
  __builtin_memset(to, byte, count);
  return to;
}

void* memchr(const void* bytes, int byte, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  const auto wanted = static_cast<unsigned char>(byte);
  const v128_t lanes = wasm_i8x16_splat(static_cast<signed char>(wanted));
  for (; count >= 16; p += 16, count -= 16) {
    const int hits = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), lanes));
    if (hits != 0)
      return const_cast<unsigned char*>(p + __builtin_ctz(static_cast<unsigned>(hits)));
  }
  for (; count > 0; ++p, --count) {
    if (*p == wanted)
      return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

}  // extern "C"
