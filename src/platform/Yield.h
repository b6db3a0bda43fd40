#pragma once
// Our threads are pre-emptive: a loop's courtesy pause for the other threads does nothing.

inline void YieldToScheduler() {}
