#pragma once

#include <chrono>
#include <ctime>

namespace ostra::bench
{
// The process's CPU time: what a piece of work cost, whatever else the machine runs.
inline double cpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

inline double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
}
