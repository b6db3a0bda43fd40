#pragma once
// Named locks: every lock object made with the same name shares one lock. The locks are plain
// (non-recursive) mutexes kept in a process-wide registry that never shrinks, so a lock object
// may be made, used and dropped for every use.

#include <mutex>
#include <string>

class NamedLock {
public:
    explicit NamedLock(std::string name);

    void Enter();
    void Leave();
    bool TryEnter();
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::mutex* m_mutex;
};

// Holds a named lock for the lifetime of the guard.
class NamedLockGuard {
public:
    explicit NamedLockGuard(std::string name);
    explicit NamedLockGuard(NamedLock& lock);
    ~NamedLockGuard();

    NamedLockGuard(const NamedLockGuard&) = delete;
    NamedLockGuard& operator=(const NamedLockGuard&) = delete;

private:
    NamedLock m_lock;
};
