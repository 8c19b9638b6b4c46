// The engine's checks of its own invariants: MAKRO_CHECK(condition, what)
// stops the program with `what` when `condition` is false. They are on in the
// builds that look for faults (CMake option MAKRO_ENGINE_CHECKS: the asan
// preset and the fuzzer) and compiled out elsewhere, where the condition is
// never evaluated, so that a release build pays nothing for them.
#pragma once

#ifdef MAKRO_ENGINE_CHECKS

// std
#include <cstdio>
#include <cstdlib>

namespace makro::detail {

[[noreturn]] inline void EngineCheckFailed(const char* condition, const char* what,
                                           const char* file, int line) {
  std::fprintf(stderr, "%s:%d: engine check failed: %s (%s)\n", file, line, what, condition);
  std::abort();
}

}  // namespace makro::detail

#define MAKRO_CHECK(condition, what)  \
  ((condition) ? static_cast<void>(0) \
               : ::makro::detail::EngineCheckFailed(#condition, what, __FILE__, __LINE__))

#else

// Still compiled, unevaluated, so that a check cannot rot in the builds that
// leave it out.
#define MAKRO_CHECK(condition, what) static_cast<void>(sizeof(!(condition)))

#endif
