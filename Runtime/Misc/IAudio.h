#pragma once
// The audio module's interface as other subsystems use it (reached through
// GetIAudio, null when no audio module is registered).
#include <cstdint>

class IAudio
{
public:
    virtual ~IAudio() {}
    // The sound system's DSP sample count; 0 when it is not initialised.
    virtual uint64_t GetDSPClock() = 0;
    // Output sample rate in samples per second; 0 when not initialised.
    virtual uint32_t GetOutputSampleRate() = 0;
    // DSP block size in samples; 0 when not initialised.
    virtual uint32_t GetDSPBufferLength() = 0;
};
