#pragma once
// A small opening order of battle written in code: two divisions' worth of brigades a side,
// placed without the database. Nothing in play uses it (the scenario tables bring every unit
// in); it serves quick experiments and tests.

#include <array>
#include <cstdint>

struct BuiltInUnit {
    int32_t id;
    int32_t side;      // 1 Union, 2 Confederate
    int32_t type;      // 1 infantry, 2 cavalry, 3 artillery, 100 headquarters
    int32_t echelon;   // 1 battalion .. 4 corps
    int32_t parentId;
    int32_t men;
    int32_t guns;      // 0: no guns to set
    double ccc;
    double aggression;
    int32_t heading;
    int32_t roe;
    double weaponRange;
    bool atPixel;      // the position is a map pixel (x, y) rather than longitude, latitude
    double x;          // longitude, or pixel x
    double y;          // latitude, or pixel y
    const char* commanderName;
    const char* name;
};

// In the order in which the units are created.
extern const std::array<BuiltInUnit, 28> kBuiltInOrderOfBattle;
