#pragma once
// The process-wide clock of the time manager, its frame-timing hook and input
// event times: seconds since the first call.

// Seconds (double) since the first call in the process.
double GetTimeSinceStartup();

// Replaces the platform clock the value is measured on (seconds, any origin);
// null restores the monotonic system clock. The next call re-bases to the new
// clock, so time since start-up never jumps. Tests drive frames with it.
void SetTimeSinceStartupClock(double (*clock)());
