#pragma once

// Waits at least ms milliseconds while the event loop keeps running: timer
// ticks, received packets and clicks are handled inside the wait, nested in
// the caller. The wait sleeps in the event loop rather than spinning a core.
// 0 ms processes the pending events once. The time is the station's clock.
void pauseMs(int ms);
