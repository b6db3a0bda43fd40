#pragma once
// Stand-ins for the effects' tests: a random source that answers from a script, a clock moved by
// hand, and a sound output that only records what it was asked to play.

#include "foundation/clsSound.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace effectstest {

class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int32_t> answers = {}) : RandomSource(0), m_answers(answers.begin(), answers.end()) {}

    void Add(std::vector<int32_t> answers) { m_answers.insert(m_answers.end(), answers.begin(), answers.end()); }

    int32_t Range(int32_t low, int32_t high) override
    {
        asked.emplace_back(low, high);
        if (m_answers.empty()) {
            ADD_FAILURE() << "an unscripted draw from " << low << " to " << high;
            return low;
        }
        const int32_t answer = m_answers.front();
        m_answers.pop_front();
        EXPECT_TRUE(answer >= low && answer <= high) << answer << " outside " << low << " to " << high;
        return answer;
    }
    size_t Left() const { return m_answers.size(); }

    std::vector<std::pair<int32_t, int32_t>> asked; // the ranges of the draws, in order

private:
    std::deque<int32_t> m_answers;
};

struct FakeClock {
    int64_t now = 1000;
    MillisecondClock Clock() { return [this] { return now; }; }
};

class FakeOutput : public SoundOutput {
public:
    int64_t Play(const QString& fileName) override
    {
        played << fileName;
        const auto found = lengths.find(fileName);
        return found == lengths.end() ? defaultLength : found->second;
    }

    int64_t defaultLength = 1000;
    std::map<QString, int64_t> lengths; // -1: the file cannot be played
    QStringList played;
};

} // namespace effectstest
