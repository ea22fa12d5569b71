// sha256.h: SHA-256 of a byte buffer, to compare rendered songs between
// builds and runs (the tools print it; it plays no part in the show).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace synth {

// Lowercase hex digest of `size` bytes.
std::string sha256Hex(const void* data, size_t size);

}  // namespace synth
