/*
 * Rounds doubles to whole numbers, with ties going to the even neighbour, and narrows the result
 * to 16 or 32 bits with an overflow error when it does not fit.
 */
#include <cmath>

#include "platform/ComError.h"
#include "platform/ErrorNumbers.h"
#include "platform/variant/Conversions.h"

namespace cv {

double RoundHalfEven(double value) {
    // Not std::nearbyint: that depends on the floating-point environment's rounding mode.
    double floor = std::floor(value);
    double rest = value - floor;  // exact for every finite double
    if (rest > 0.5) return floor + 1;
    if (rest < 0.5) return floor;
    // An exact tie: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. NaN also lands here and stays NaN.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

namespace {

template <class Int>
Int RoundInto(double value, double low, double high) {
    double rounded = RoundHalfEven(value);
    // The range is tested after rounding, so 32767.4 fits 16 bits but 32767.5 does not.
    if (std::isnan(rounded) || rounded < low || rounded > high) {
        throw ComError(err::kOverflow, "Overflow");
    }
    return static_cast<Int>(rounded);
}

}  // namespace

int16_t RoundToInteger(double value) { return RoundInto<int16_t>(value, -32768.0, 32767.0); }

int32_t RoundToLong(double value) { return RoundInto<int32_t>(value, -2147483648.0, 2147483647.0); }

}  // namespace cv
