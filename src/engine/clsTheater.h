#pragma once
// The theater holds the battlefield's live combat situations in the order they formed. A
// situation's number is its index in the list when it was appended; numbers repeat once
// situations have left. Appending and removing take the named lock "ProtectTheaters" followed by
// the theater's number.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class clsSituation;

class clsTheater {
public:
    void PushSituation(const std::shared_ptr<clsSituation>& situation);
    // The last index, -1 when there is no situation.
    int32_t NumberOfSituations() const;
    // The situation at that index; nullptr outside the list.
    std::shared_ptr<clsSituation> Situation(int32_t index) const;
    // Takes that very situation out of the list; one that is not in it changes nothing.
    void RemoveSituation(const clsSituation* situation);
    void TheaterNumber(int32_t number) { m_nTheaterNumber = number; }
    int32_t TheaterNumber() const { return m_nTheaterNumber; }

private:
    std::string LockName() const;

    std::vector<std::shared_ptr<clsSituation>> m_clsSituations;
    int32_t m_nTheaterNumber = 0;
};
