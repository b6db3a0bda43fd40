/*
 * Holds the theater's situations as shared pointers in a vector: new ones go on the end, and
 * callers find them by index or remove them by address. Each call needs the battle mutex held.
 */
#include "engine/clsTheater.h"

#include "engine/clsSituation.h"
#include "platform/Yield.h"

void clsTheater::PushSituation(const std::shared_ptr<clsSituation>& situation)
{
    m_clsSituations.push_back(situation);
}

int32_t clsTheater::NumberOfSituations() const
{
    // Size minus one: with three situations this gives 2, and with none it gives -1.
    return static_cast<int32_t>(m_clsSituations.size()) - 1;
}

std::shared_ptr<clsSituation> clsTheater::Situation(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_clsSituations.size())) {
        return nullptr;
    }
    return m_clsSituations[static_cast<size_t>(index)];
}

void clsTheater::RemoveSituation(const clsSituation* situation)
{
    for (size_t i = 0; i < m_clsSituations.size(); ++i) {
        if (m_clsSituations[i].get() == situation) {
            // Erasing shifts the later entries down one, so their indexes change.
            m_clsSituations.erase(m_clsSituations.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        // Yields after each entry that does not match; a match returns before yielding.
        YieldToScheduler();
    }
}
