#pragma once

// Brackets code compiled for AVX2 CPUs alone: what lies between QUARN_WIDE_BEGIN and
// QUARN_WIDE_END may use AVX2 (no FMA, so that it rounds as the SSE2 code does) and
// must run only where the CPU reports AVX2 (operators::kernelSetAvailable).
#if defined(__clang__)
 #define QUARN_WIDE_BEGIN _Pragma ("clang attribute push (__attribute__ ((target (\"avx2\"))), apply_to = function)")
 #define QUARN_WIDE_END _Pragma ("clang attribute pop")
#else
 #define QUARN_WIDE_BEGIN _Pragma ("GCC push_options") _Pragma ("GCC target(\"avx2\")")
 #define QUARN_WIDE_END _Pragma ("GCC pop_options")
#endif
