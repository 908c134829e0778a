/*
 * Binds every gliding voice value to its field in the record, then runs each block's glide. begin
 * picks the values that changed, and each advance writes their interpolated position back into the
 * record. The constructor walks the parameter table in the same order, with the same test, as
 * countGlidingValues; that is what makes the number of bound slots equal numValues.
 */
#include "SettingsGlide.h"

#include "engine/params/ParameterList.h"

#include <cmath>

namespace ostra
{
SettingsGlide::SettingsGlide (VoiceSettings& record)
{
    const auto* ranges = destinationRanges();
    int n = 0;
    for (const auto& row : parameterTable)
        for (int m = 0; m < memberCount (row.family); ++m)
        {
            if (! glidesInVoices (row, m))
                continue;
            auto& v = values[n++];
            if (const int d = row.destinationFor (m); d > 0)
            {
                // Destinations glide in the host's 0..1 travel, as its automation moves.
                v.field = &record.norm[d];
                // During the glide, the own-units value follows the 0..1 position through the
                // range; at the end it is set exactly from toPlain.
                v.plain = &record.plain[d];
                v.range = &ranges[d];
            }
            else
            {
                v.field = row.field.voiceFloat (record, m);
            }
            jassert (v.field != nullptr);
        }
    jassert (n == numValues);
}

void SettingsGlide::begin (int newLength) noexcept
{
    // When unprimed (the first block, or after reset) or when the length is zero, every value is
    // taken at once.
    const bool glide = primed && newLength > 0;
    movingCount = 0;
    for (int i = 0; i < numValues; ++i)
    {
        const float v = *values[i].field;
        // Exact comparison: a value that did not change must reach the voices untouched.
        if (glide && v != current[i] && std::isfinite (v) && std::isfinite (current[i]))
        {
            from[i] = current[i];
            to[i] = v;
            if (values[i].plain != nullptr)
                toPlain[i] = *values[i].plain;
            moving[movingCount++] = i;
        }
        else
        {
            current[i] = v;
        }
    }
    length = newLength;
    position = 0;
    primed = true;
}

void SettingsGlide::advance (int m) noexcept
{
    position += m;
    if (position >= length)
    {
        // The block's own values, exactly as it gave them.
        for (int k = 0; k < movingCount; ++k)
        {
            const int i = moving[k];
            *values[i].field = current[i] = to[i];
            if (values[i].plain != nullptr)
                *values[i].plain = toPlain[i];
        }
        movingCount = 0;
        return;
    }

    // For example, gliding from 0.2 to 0.6 over 256 samples: after a step of 64, t = 0.25 and the
    // record holds 0.3.
    const float t = (float) position / (float) length;
    for (int k = 0; k < movingCount; ++k)
    {
        const int i = moving[k];
        const float v = from[i] + (to[i] - from[i]) * t;
        *values[i].field = current[i] = v;
        if (values[i].plain != nullptr)
            *values[i].plain = values[i].range->convertFrom0to1 (v);
    }
}
} // namespace ostra
