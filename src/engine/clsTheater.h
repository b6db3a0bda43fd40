#pragma once
// The theater holds the battlefield's live combat situations in the order they formed. A
// situation's number is its index in the list when it was appended; numbers repeat once
// situations have left. The battle mutex guards it.

#include "foundation/BattleMutex.h"

#include <cstdint>
#include <memory>
#include <vector>

class clsSituation;

class clsTheater {
public:
    void PushSituation(const std::shared_ptr<clsSituation>& situation) REQUIRES(BattleData);
    // The last index, -1 when there is no situation.
    int32_t NumberOfSituations() const REQUIRES(BattleData);
    // The situation at that index; nullptr outside the list.
    std::shared_ptr<clsSituation> Situation(int32_t index) const REQUIRES(BattleData);
    // Takes that very situation out of the list; one that is not in it changes nothing.
    void RemoveSituation(const clsSituation* situation) REQUIRES(BattleData);
    void TheaterNumber(int32_t number) REQUIRES(BattleData) { m_nTheaterNumber = number; }
    int32_t TheaterNumber() const REQUIRES(BattleData) { return m_nTheaterNumber; }

private:
    std::vector<std::shared_ptr<clsSituation>> m_clsSituations GUARDED_BY(BattleData);
    int32_t m_nTheaterNumber GUARDED_BY(BattleData) = 0;

};
