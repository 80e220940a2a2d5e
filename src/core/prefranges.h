#pragma once
// The ranges the numeric preferences are held to, wherever they are read or
// edited: a stored value outside its range (a hand-edited file) never reaches
// the drawing code, and the preferences window refuses it.

#include <algorithm>

namespace tessaly {

struct PrefRange
{
    int min;
    int max;
    constexpr int clamp(long long v) const { return int(std::clamp<long long>(v, min, max)); }
    constexpr bool contains(long long v) const { return v >= min && v <= max; }
};

inline constexpr PrefRange kIconRange{0, 120};
inline constexpr PrefRange kFrameRateRange{0, 999};
inline constexpr PrefRange kDurationRange{0, 86400};
inline constexpr PrefRange kMaskOffsetRange{-32767, 32767};
inline constexpr PrefRange kRasterSizeRange{-1, 1000};

} // namespace tessaly
