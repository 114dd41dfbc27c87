// Whether this build runs under AddressSanitizer (WP_ASAN), and the poisoning calls with
// which the model's pools keep freed memory unreadable there; both calls do nothing in
// other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define WP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WP_ASAN 1
#endif
#endif

#ifdef WP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace wpsan {

#ifdef WP_ASAN
inline void poison(const void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
inline void unpoison(const void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
inline void poison(const void*, std::size_t) {}
inline void unpoison(const void*, std::size_t) {}
#endif

}  // namespace wpsan
