/*
 * Runs Body on a restartable std::jthread with a cooperative stop: Kill requests a stop on m_stop
 * and joins, and Sleep passes m_stop's token to the sleeper so sleeps end early. m_mutex guards
 * the thread handle, the stop source and the sleeper.
 */
#include "platform/Thread.h"

#include <cstdio>
#include <exception>

Thread::~Thread() { Kill(); }

void Thread::Run()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_running) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join(); // the previous run has finished its body
    }
    // A fresh source for each run, because a stop once requested cannot be withdrawn.
    m_stop = std::stop_source();
    m_running = true;
    m_thread = std::jthread([this] {
        try {
            Body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "A thread ended on an exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "A thread ended on an exception.\n");
        }
        // Cleared even when Body threw, so a later Run can start the body again.
        m_running = false;
    });
}

void Thread::Kill()
{
    std::jthread finishing;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_stop.stop_possible()) {
            m_stop.request_stop();
        }
        if (m_thread.get_id() == std::this_thread::get_id()) {
            return; // the body stops itself: it cannot wait for its own end
        }
        // Joined outside the mutex: the body's Sleep and StopRequested take it, so joining while
        // holding it could deadlock.
        finishing = std::move(m_thread);
    }
    if (finishing.joinable()) {
        finishing.join();
    }
}

bool Thread::IsRunning() const { return m_running; }

bool Thread::StopRequested() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_stop.stop_requested();
}

void Thread::SetSleeper(std::shared_ptr<Sleeper> sleeper)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sleeper = std::move(sleeper);
}

void Thread::Sleep(int milliseconds)
{
    std::shared_ptr<Sleeper> sleeper;
    std::stop_token stop;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        sleeper = m_sleeper;
        stop = m_stop.get_token();
    }
    if (!sleeper) {
        sleeper = DefaultSleeper();
    }
    sleeper->Sleep(milliseconds, stop);
}
