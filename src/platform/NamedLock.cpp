/*
 * Maps each name to one mutex in a registry that is never pruned. Lock objects and guards keep
 * only a pointer to that mutex, so every object with the same name locks the same mutex.
 */
#include "platform/NamedLock.h"

#include <memory>
#include <unordered_map>

namespace {

// The registry only grows, so a mutex found here lives as long as the program.
std::mutex* LockOfName(const std::string& name)
{
    static std::mutex registryMutex;
    static std::unordered_map<std::string, std::unique_ptr<std::mutex>> registry;
    std::lock_guard<std::mutex> guard(registryMutex);
    // For a name not seen before, operator[] inserts a null pointer, which the next step fills.
    auto& slot = registry[name];
    if (!slot) {
        slot = std::make_unique<std::mutex>();
    }
    return slot.get();
}

} // namespace

// m_mutex is declared after m_name, so it is initialised after it and reads the moved-in name.
NamedLock::NamedLock(std::string name) : m_name(std::move(name)), m_mutex(LockOfName(m_name)) {}

void NamedLock::Enter() { m_mutex->lock(); }

void NamedLock::Leave() { m_mutex->unlock(); }

bool NamedLock::TryEnter() { return m_mutex->try_lock(); }

NamedLockGuard::NamedLockGuard(std::string name) : m_lock(std::move(name)) { m_lock.Enter(); }

// The guard copies the NamedLock, so the copy shares the caller's mutex.
NamedLockGuard::NamedLockGuard(NamedLock& lock) : m_lock(lock) { m_lock.Enter(); }

NamedLockGuard::~NamedLockGuard() { m_lock.Leave(); }
