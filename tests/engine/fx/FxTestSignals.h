#pragma once

// Small fixtures for the drive and rack tests: stereo test signals and a renderer
// that feeds a rack block by block, as a host would.
#include "engine/fx/DriveStage.h"
#include "engine/fx/FxRack.h"
#include "engine/params/RecordDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace ostra;

namespace fxtest
{
constexpr double rate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
    int size() const { return (int) left.size(); }
};

inline int samples (double seconds, double sampleRate = rate) { return (int) (seconds * sampleRate); }

inline Stereo silence (int n) { return { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) }; }

inline Stereo tone (double hz, int n, float amplitude = 0.5f, double sampleRate = rate)
{
    Stereo s = silence (n);
    for (int i = 0; i < n; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * hz * i / sampleRate);
    return s;
}

inline Stereo noise (int n, float amplitude = 0.3f, uint32_t seed = 1)
{
    Stereo s = silence (n);
    for (int i = 0; i < n; ++i)
        for (auto* channel : { &s.left, &s.right })
        {
            seed = seed * 1664525u + 1013904223u;
            (*channel)[(size_t) i] = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
    return s;
}

// One stretch of time with fixed settings; each starts on a block boundary, as a host
// changes parameters between blocks.
struct Segment
{
    int length;
    FxSettings fx;
};

inline Stereo render (ostra::FxRack& rack, const Stereo& in, const std::vector<Segment>& segments, int block)
{
    Stereo out = in;
    juce::AudioBuffer<float> buffer (2, block);
    int position = 0;
    for (const auto& segment : segments)
    {
        const int end = std::min (position + segment.length, in.size());
        while (position < end)
        {
            const int n = std::min (block, end - position);
            float* channels[2] = { out.left.data() + position, out.right.data() + position };
            juce::AudioBuffer<float> view (channels, 2, n);
            rack.process (view, segment.fx);
            position += n;
        }
    }
    return out;
}

inline Stereo render (ostra::FxRack& rack, const Stereo& in, const FxSettings& fx, int block = 512)
{
    return render (rack, in, { { in.size(), fx } }, block);
}

inline Stereo renderRack (const Stereo& in, const FxSettings& fx, double sampleRate = rate, int block = 512)
{
    ostra::FxRack rack;
    rack.prepare (sampleRate, block, ostra::rackDefaults());
    return render (rack, in, fx, block);
}

inline Stereo renderDrive (const Stereo& in, const FxSettings& fx, double sampleRate = rate, int block = 256)
{
    DriveStage drive;
    drive.prepare (sampleRate, ostra::driveDefaults());
    Stereo out = in;
    for (int start = 0; start < in.size(); start += block)
    {
        float* channels[2] = { out.left.data() + start, out.right.data() + start };
        drive.process (channels, std::min (block, in.size() - start), fx);
    }
    return out;
}

inline FxSettings everyStageOn()
{
    FxSettings fx;
    fx.crushOn = fx.phaserOn = fx.chorusOn = fx.delayOn = fx.reverbOn = fx.tapeOn = fx.compOn = true;
    return fx;
}

inline std::vector<float> slice (const std::vector<float>& x, int from, int to)
{
    return { x.begin() + from, x.begin() + std::min (to, (int) x.size()) };
}

inline float peakToPeak (const std::vector<float>& x)
{
    const auto [lo, hi] = std::minmax_element (x.begin(), x.end());
    return *hi - *lo;
}
} // namespace fxtest

namespace fxtest
{
// Centre of mass of x between two indices: the arrival time of a positive click,
// smeared by interpolation or filtering (signed, so overshoots count as they should).
inline double centroid (const std::vector<float>& x, int from, int to)
{
    double weighted = 0.0, total = 0.0;
    for (int i = std::max (from, 0); i < std::min (to, (int) x.size()); ++i)
    {
        weighted += (double) i * x[(size_t) i];
        total += x[(size_t) i];
    }
    return total != 0.0 ? weighted / total : -1.0;
}

// Period, in steps of the track, of a slowly repeating feature track: the lag of
// the strongest autocorrelation between lo and hi steps.
inline int repetitionPeriod (std::vector<double> track, int lo, int hi)
{
    double mean = 0.0;
    for (double v : track)
        mean += v;
    mean /= (double) track.size();
    for (double& v : track)
        v -= mean;
    int best = lo;
    double bestScore = -1.0e300;
    for (int lag = lo; lag <= hi; ++lag)
    {
        double score = 0.0;
        for (size_t i = (size_t) lag; i < track.size(); ++i)
            score += track[i] * track[i - (size_t) lag];
        score /= (double) (track.size() - (size_t) lag);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}
} // namespace fxtest
