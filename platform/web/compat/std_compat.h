// std_compat.h: standard-library pieces the sources use that the web
// toolchain's C++ library does not provide yet; included first into every
// web translation unit.
#pragma once
#ifdef __cplusplus
#include <version>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
