#pragma once
// How our threads sleep. The real sleeper waits; the zero sleeper returns at once, so a
// headless battle runs as fast as the machine allows. Every sleep ends early when a stop of
// the sleeping thread is requested.

#include <memory>
#include <stop_token>

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(int milliseconds, const std::stop_token& stop) = 0;
};

class RealSleeper : public Sleeper {
public:
    void Sleep(int milliseconds, const std::stop_token& stop) override;
};

class ZeroSleeper : public Sleeper {
public:
    void Sleep(int milliseconds, const std::stop_token& stop) override;
};

// The sleeper of threads that were given none: a RealSleeper. A thread that is to sleep otherwise
// is given its own (Thread::SetSleeper).
std::shared_ptr<Sleeper> DefaultSleeper();
