// source_key.h: the key that names a program's text in the web edition's
// table of translated programs (64-bit FNV-1a of the joined fragment texts).
// The build-time writer and the web layer compute it the same way.
#pragma once
#include <cstddef>
#include <cstdint>

namespace web {

inline uint64_t sourceKey(const char* text, size_t length, uint64_t hash = 0xcbf29ce484222325ull) {
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(text[i]);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace web
