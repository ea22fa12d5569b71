// bit_compare.h: comparing buffers bit for bit in the synthesizer's tests.
#pragma once
#include <cstring>
#include <vector>

// Index of the first element whose bits differ, or -1 (0 when the sizes differ).
template <class T>
long firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return static_cast<long>(i);
  return -1;
}
