// Numbers that pages write into attributes reach sizes, counters and pixel
// positions. They are read without undefined conversions and clamped before
// any arithmetic, so that a number no page needs changes nothing but itself.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// The decimal number at the start of text (after blanks and a sign), clamped
// to the range of int; 0 when there is none.
inline int PageInteger(const char* text) {
    long long n = std::strtoll(text ? text : "", nullptr, 10);  // saturates, never overflows
    return (int)std::clamp<long long>(n, INT_MIN, INT_MAX);
}

// A computed size or position as an int, clamped to [lowest, highest]; 0 for
// a value that is not a number.
inline int ClampedInt(double value, int lowest = INT_MIN, int highest = INT_MAX) {
    if (std::isnan(value)) return std::clamp(0, lowest, highest);
    return (int)std::clamp(value, (double)lowest, (double)highest);
}

// n + step without overflow: the sum stops at the ends of int.
inline int SaturatingAdd(int n, int step) {
    return (int)std::clamp<long long>((long long)n + step, INT_MIN, INT_MAX);
}

// The point size a BASEFONT SIZE value gives: sizes 1 to 7 (or a step from
// 3 when signed) around the normal size, so that FONT SIZE's point steps
// stay on the same scale.
inline int BaseFontPoints(const char* value, int normalSize) {
    const char* t = value ? value : "";
    int n = std::clamp(PageInteger(t), -10, 10);
    if (*t == '+' || *t == '-') n += 3;
    n = std::clamp(n, 1, 7);
    static const int kSteps[8] = {0, -4, -2, 0, 2, 4, 8, 12};
    int normal = normalSize > 0 ? normalSize : 12;
    return std::max(1, normal + kSteps[n]);
}
