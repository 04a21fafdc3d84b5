#include "engine/math/Scalar.h"

#include <cfenv>

namespace engine {

float roundHalfEven(float v) {
    // nearbyint follows the current rounding mode; the default mode is round-to-nearest-even,
    // but a library could have changed it, so pin it for the call.
    const int old = std::fegetround();
    if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const float r = std::nearbyint(v);
    if (old != FE_TONEAREST) std::fesetround(old);
    return r;
}

double roundHalfEven(double v) {
    const int old = std::fegetround();
    if (old != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (old != FE_TONEAREST) std::fesetround(old);
    return r;
}

int32_t roundHalfEvenToInt(float v) {
    return static_cast<int32_t>(roundHalfEven(v));
}

int32_t roundHalfEvenToInt(double v) {
    return static_cast<int32_t>(roundHalfEven(v));
}

float wrapDegrees360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

} // namespace engine
