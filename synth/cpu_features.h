// cpu_features.h: which vector instruction sets the processor and the
// operating system both support, read once with cpuid and xgetbv.
//
// A level counts only if the operating system saves its registers on a
// context switch (XCR0), so a processor with AVX-512 under an OS that does
// not enable it reports AVX2 or SSE2. SSE2 is the floor of both builds.
#pragma once

namespace synth {

struct CpuFeatures {
  bool sse2;
  bool avx2;     // AVX2 with YMM state enabled by the OS
  bool avx512f;  // AVX-512 Foundation with opmask and ZMM state enabled by the OS
};

// Detected on first use; later calls return the same record.
const CpuFeatures& cpuFeatures();

}  // namespace synth
