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

    float advance (bool on) noexcept
    {
        level = on ? (level + step < 1.0f ? level + step : 1.0f)
                   : (level - step > 0.0f ? level - step : 0.0f);
        return level;
    }

    bool isRunning (bool on) const noexcept { return on || level > 0.0f; }
};
} // namespace ostra
