#pragma once
// The arithmetic of a fire fight: the square-root force ratios and casualty fractions of one
// volley, and the cover of the ground under a member, judged from the terrain measure (the
// green channel of the terrain picture).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CombatFactors {

// One volley between the two sides of a situation, from each side's men and the mean of its
// members' six factors, over dt game minutes.
struct Volley {
    double rF = 0; // square-root force ratio of the friend side over the opfor side
    double rO = 0; // and the other way round
    double pF = 0; // the fraction of its men present that each side loses
    double pO = 0;
};

inline Volley ExchangeFire(double menF, double menO, double avgF, double avgO, double dt)
{
    Volley v;
    v.rF = std::sqrt(menF / std::max(1.0, menO));
    v.rO = std::sqrt(menO / std::max(1.0, menF));
    // Each side's loss before the factors, the friend side's first.
    const double lossF = ((v.rO / 100.0) * menF / 60.0) * dt;
    const double lossO = ((v.rF / 100.0) * menO / 60.0) * dt;
    v.pF = (lossF * avgO) / std::max(1.0, menF) / 2.0;
    v.pO = (lossO * avgF) / std::max(1.0, menO) / 2.0;
    return v;
}

enum class Cover { OpenField, LightCover, HeavyCover };

// Green 0 to 64 is open field, 65 to 128 light cover, 129 to 255 heavy cover.
inline Cover CoverAt(int32_t green)
{
    if (green >= 129) {
        return Cover::HeavyCover;
    }
    if (green >= 65) {
        return Cover::LightCover;
    }
    return Cover::OpenField;
}

inline double CoverFactor(Cover cover)
{
    switch (cover) {
    case Cover::HeavyCover:
        return 1.2;
    case Cover::LightCover:
        return 1.1;
    case Cover::OpenField:
        break;
    }
    return 1.0;
}

// What the log says after the member's name.
inline const char* CoverText(Cover cover)
{
    switch (cover) {
    case Cover::HeavyCover:
        return " is fighting from heavy cover.";
    case Cover::LightCover:
        return " is fighting from light cover.";
    case Cover::OpenField:
        break;
    }
    return " is fighting from open field.";
}

} // namespace CombatFactors
