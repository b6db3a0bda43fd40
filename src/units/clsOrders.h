#pragma once
// One scripted order for the side the player does not command: the unit it is addressed to, the
// echelon it goes down to, up to four points to march through, a heading to face, a range for
// artillery fire and the engage and retreat flags. An order is read once from a row of the
// scenario's Orders table (or of SavedOrders) and never changes; every unit it is handed to
// shares the same object.

#include "foundation/modGIS.h"

#include <cstdint>
#include <string>
#include <vector>

class RecordSet;

class clsOrders {
public:
    // An order always holds exactly this many move points; a point not in use has latitude and
    // longitude -1.
    static constexpr int32_t kMovePoints = 4;

    // The values of one order, as the Orders table holds them.
    struct Values {
        std::string Date;          // "1863-07-01 14:30:00", when the order falls due
        std::string Echelon;       // "B" brigade, "D" division, "C" corps
        std::string CommanderName; // only for the log
        int32_t ID = 0;            // the unit the order is addressed to
        std::vector<modGIS::PolarCoordinate> Moves; // Move1 to Move4; missing ones are unused
        int32_t Heading = -1;      // -1 keeps the unit's heading
        double Range = 0;          // miles along the heading at which artillery aims
        int32_t Engage = 0;        // 1: an attack order
        int32_t Retreat = 0;       // 1: a retreat order
    };

    // Reads the current row by column name: Date, Echelon, CommanderName, ID, Move1Latitude,
    // Move1Longitude ... Move4Longitude, Heading, Range, Engage, Retreat. A column the row
    // lacks throws MissingColumnError.
    explicit clsOrders(const RecordSet& row);
    explicit clsOrders(const Values& values);

    double Range() const { return m_dblRange; }
    int32_t Engage() const { return m_nEngage; }
    int32_t Heading() const { return m_nHeading; }
    int32_t ID() const { return m_nID; }
    const std::string& Date() const { return m_strDate; }
    const std::string& CommanderName() const { return m_strCommanderName; }
    const std::string& Echelon() const { return m_strEchelon; }
    bool IsBrigadeOrder() const { return m_strEchelon == "B"; }
    bool IsDivisionOrder() const { return m_strEchelon == "D"; }
    bool IsCorpOrder() const { return m_strEchelon == "C"; }
    bool IsAttackOrder() const { return m_nEngage == 1; }
    bool IsRetreatOrder() const { return m_nRetreat == 1; }
    int32_t Retreat() const { return m_nRetreat; }
    // Move point index, 0 to 3; any other index throws std::out_of_range.
    modGIS::PolarCoordinate Move(int32_t index) const;
    // The index of the last move point in use (latitude not -1), -1 when none is: a last index,
    // not a count. Points with latitude -1 before a point in use are walked like any other.
    int32_t NumberOfMoves() const;
    const std::vector<modGIS::PolarCoordinate>& PolarCoordinates() const { return m_pcs; }
    bool HasPolarCoordinates() const { return NumberOfMoves() >= 0; }

private:
    void FillUnusedMoves();

    std::string m_strDate;
    std::string m_strEchelon;
    std::string m_strCommanderName;
    int32_t m_nID = 0;
    std::vector<modGIS::PolarCoordinate> m_pcs;
    int32_t m_nHeading = 0;
    double m_dblRange = 0;
    int32_t m_nEngage = 0;
    int32_t m_nRetreat = 0;
};
