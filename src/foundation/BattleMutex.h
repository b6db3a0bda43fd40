#pragma once
// The battle mutex: the one lock on the battle's data (the roster and its units, their routes,
// plans and orders, the combat theater and its situations, the side the player commands).
//
// To the thread-safety checker (Clang's -Wthread-safety, run by scripts/lockcheck.sh) every
// battlefield's battle mutex is one and the same capability, BattleData: it cannot tell that a
// unit belongs to the battlefield whose mutex its caller took, so the rule it checks is "some
// battle mutex is held", which is the rule of a program that plays one battle at a time. The
// model's operations that need the mutex say so with REQUIRES(BattleData); an entry point takes
// it with a BattleLock.

#include "platform/ThreadSafety.h"

#include <mutex>

// The battle's data as the checker sees it: a name, never an object (it is declared and never
// defined, and nothing reads it).
class CAPABILITY("battle data") BattleDataCapability {};
extern BattleDataCapability BattleData;

// A plain (non-recursive) mutex whose holder holds BattleData. Its own bodies are not checked:
// they are where BattleData is taken and let go, through a std::mutex the checker knows nothing of.
class BattleMutex {
public:
    BattleMutex() = default;
    BattleMutex(const BattleMutex&) = delete;
    BattleMutex& operator=(const BattleMutex&) = delete;

    void lock() ACQUIRE(BattleData) NO_THREAD_SAFETY_ANALYSIS { m_mutex.lock(); }
    void unlock() RELEASE(BattleData) NO_THREAD_SAFETY_ANALYSIS { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true, BattleData) NO_THREAD_SAFETY_ANALYSIS
    {
        return m_mutex.try_lock();
    }


private:
    std::mutex m_mutex;
};

// Holds a battle mutex for the guard's lifetime.
class SCOPED_CAPABILITY BattleLock {
public:
    explicit BattleLock(BattleMutex& mutex) ACQUIRE(BattleData) : m_mutex(mutex) { m_mutex.lock(); }
    ~BattleLock() RELEASE() { m_mutex.unlock(); }
    BattleLock(const BattleLock&) = delete;
    BattleLock& operator=(const BattleLock&) = delete;

private:
    BattleMutex& m_mutex;
};
