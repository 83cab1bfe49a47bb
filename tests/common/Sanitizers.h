#pragma once
// DRAVO_ASAN is defined in a build with AddressSanitizer (gcc's and clang's ways of saying so).
#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_ASAN 1
#endif
#endif

#ifdef DRAVO_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace dravo::test {

// Frees what exceptions thrown below the caller left on AddressSanitizer's fake stack (the
// frames of its stack-use-after-return detection). It frees them itself only at the first
// fake-frame allocation after a throw, and only those deeper than that allocation: the frames
// of throws caught deep down pile up, and once a size class is full every call searches all
// of it (a test whose simulated bus faults are exceptions ran twenty times as long). A loop
// that calls code throwing many exceptions calls this between its calls; it does to the
// stack's shadow what each throw does already. Nothing without AddressSanitizer.
inline void collectFakeStack()
{
#ifdef DRAVO_ASAN
    __asan_handle_no_return();
#endif
}

} // namespace dravo::test
