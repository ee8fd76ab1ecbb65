#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MJ_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MJ_LEAK_CHECKED 1
#endif

#if defined(MJ_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace mj {

// While one exists, the leak checker ignores what this thread allocates. Held around starting
// SDL's video system and renderer only: the X11 and D-Bus libraries keep a few allocations for
// the life of the process and SDL unloads some of them, so their reports cannot even be read.
class LeakCheckPause {
 public:
#if defined(MJ_LEAK_CHECKED)
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  // User-provided, so that a held pause does not count as an unused variable.
  LeakCheckPause() {}   // NOLINT(modernize-use-equals-default)
  ~LeakCheckPause() {}  // NOLINT(modernize-use-equals-default)
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

}  // namespace mj
