#pragma once
// DRAVO_ASAN is defined in a build with AddressSanitizer (gcc's and clang's ways of saying so).
#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_ASAN 1
#endif
#endif
