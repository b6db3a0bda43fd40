#pragma once
// Number texts of the engine's debug-log lines.

#include <QString>

#include <cmath>
#include <cstdint>
#include <string>

namespace EngineText {

// A real as plain decimal text ("0.0001", "2.5").
inline std::string Number(double value) { return QString::number(value, 'g', 12).toStdString(); }

// The seconds between two readings of the tick counter (sixtieths of a second).
inline std::string Seconds(int64_t fromTicks, int64_t toTicks)
{
    return Number(static_cast<double>(toTicks - fromTicks) / 60.0);
}

// Whole men of a casualty figure: rounded down, written without decimals.
inline std::string WholeMen(double casualties)
{
    return QString::number(std::floor(casualties), 'f', 0).toStdString();
}

} // namespace EngineText
