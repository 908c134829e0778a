#pragma once

namespace ostra
{
// The on/off crossfade of one effect stage. `active` remembers that the stage has
// run since its memory was last cleared, so the clear happens once, after fading out.
struct StageFade
{
    float level = 0.0f;
    float step = 0.001f;
    bool active = false;

    // Silent and cleared, switching over 15 ms at the given rate.
    void prepare (double sampleRate) noexcept
    {
        level = 0.0f;
        active = false;
        step = (float) (1.0 / (0.015 * sampleRate));
    }

    float advance (bool on) noexcept
    {
        level = on ? (level + step < 1.0f ? level + step : 1.0f)
                   : (level - step > 0.0f ? level - step : 0.0f);
        return level;
    }

    bool isRunning (bool on) const noexcept { return on || level > 0.0f; }
};
} // namespace ostra
