#pragma once

// Brackets a measured window for callgrind: run under
// `valgrind --tool=callgrind --instr-atstart=no`, only the instructions
// between the two calls are counted, which on a loaded machine says more
// than processor time. Outside valgrind, or built without its header,
// both do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>

inline void startCountingInstructions()
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
}

inline void stopCountingInstructions()
{
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT("idle window");
}
#else
inline void startCountingInstructions() {}
inline void stopCountingInstructions() {}
#endif
