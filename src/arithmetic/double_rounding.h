// What the fast paths of the arithmetic rely on: each plain double operation rounded once,
// to double, and the exact path out of the way of the loops that fall back on it.
#pragma once

#include <cfloat>

// A fused multiply-add rounds two operations once, and the fast paths' error bounds count
// each rounding. Clang takes the pragma below. GCC ignores it in C++ and contracts by
// default where the processor has a fused multiply-add (aarch64, ppc64le, x86-64 with FMA):
// there only the build's -ffp-contract=off keeps the roundings apart.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

// The exact path is the rare one: kept out of the loops that call it, it leaves them short.
#if defined(__GNUC__)
#define TAPER_COLD [[gnu::noinline, gnu::cold]]
#else
#define TAPER_COLD
#endif

namespace taper {

/// Whether a plain double operation is rounded once, to double, so that the fast paths
/// may stand in front of the exact one. Not where doubles may be kept in wider registers
/// (i386's x87, FLT_EVAL_METHOD 2): there the exact path always runs.
inline constexpr bool kDoubleFastPath = FLT_EVAL_METHOD == 0;

}  // namespace taper
