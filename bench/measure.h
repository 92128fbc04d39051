#pragma once
// What every benchmark program measures with: one clock, and the median that a table row reports,
// which a few runs slowed by another program on the machine do not move.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmora::bench {

// Seconds on the machine's high-resolution clock (one clock for every process, under Wine too).
inline double Seconds() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace velmora::bench
