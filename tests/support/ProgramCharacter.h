#pragma once

#include "Listening.h"
#include "ProgramRender.h"

#include <algorithm>

// The figures that say whether a factory program sounds like its name: how loud a
// single note is, how a bass bites, how a pluck dies away, how bells strike and
// fade, how a gate chops. Shared by the voicing tests and the voicing report, so
// both judge by the same yardstick. Each take plays from a seed (see
// programrender::play); a figure made of several takes uses the seeds from `seed` up.
// Header only, like ProgramRender.h.
namespace character
{
using programrender::rate;
constexpr int c2 = 36, c3 = 48, c4 = 60;

// A single C3 at velocity 100 held for two seconds: its loudest 400 ms, K-weighted,
// in dB. Detuned layers in random phase can cancel for a moment, and now and then a
// whole take of a slowly beating pad lands in such a moment, so the figure is the
// median of `takes` takes.
inline double singleNoteLoudness (int program, int takes, uint64_t seed)
{
    std::vector<double> figures;
    for (int k = 0; k < std::max (1, takes); ++k)
    {
        const auto t = programrender::play (program, { c3 }, 100, 2.0, 3.0, seed + (uint64_t) k);
        figures.push_back (sig::maxMomentaryLoudness (t.left.data(), t.right.data(), t.size(), rate));
    }
    return sig::percentile (figures, 0.5);
}

// Highest peak, in dBFS, of the wide eight-note chord held for two seconds.
inline double chordPeakDb (int program, int velocity, uint64_t seed, double held = 2.0, double total = 4.0)
{
    const float peak = programrender::peak (programrender::play (program, programrender::wideChord(), velocity, held, total, seed));
    return peak > 0.0f ? 20.0 * std::log10 (peak) : -200.0;
}

struct Bass
{
    double attackAboveDb;   // share of the first 60 ms above 500 Hz
    double centroidHz;      // of the body, 0.1 to 1.9 s (long enough to average out slow beating)
    double releaseFallDb;   // fall over the 50 ms after key-up
};

// A C2 held for two seconds.
inline Bass bass (int program, uint64_t seed)
{
    const auto t = programrender::play (program, { c2 }, 100, 2.0, 2.5, seed);
    const auto attack = programrender::mono (t, 0, t.at (0.06));
    const auto body = programrender::mono (t, t.at (0.1), t.at (1.9));
    const auto window = t.at (0.01);
    const double before = sig::levelAtDb (t.left.data(), t.right.data(), t.size(), t.at (2.0) - window, window);
    const double after = sig::levelAtDb (t.left.data(), t.right.data(), t.size(), t.at (2.05) - window, window);
    return { sig::energyAboveDb (attack.data(), attack.size(), 500.0, rate), sig::spectralCentroid (body.data(), body.size(), rate),
             before - after };
}

struct Decay
{
    double atOneSecondDb, atTwoSecondsDb; // against the note's loudest 50 ms
};

// A note held for two and a half seconds.
inline Decay heldDecay (int program, int key, uint64_t seed)
{
    const auto t = programrender::play (program, { key }, 100, 2.5, 2.6, seed);
    const auto window = t.at (0.05);
    const auto levels = sig::windowLevelsDb (t.left.data(), t.right.data(), t.size(), window);
    const double loudest = *std::max_element (levels.begin(), levels.end());
    auto at = [&] (double s) { return sig::levelAtDb (t.left.data(), t.right.data(), t.size(), t.at (s), window) - loudest; };
    return { at (1.0), at (2.0) };
}

struct Bell
{
    double swellDb;        // loudest 50 ms after the first 150 ms, against the strike
    double beforeKeyUpDb;  // the last 50 ms held, against the strike
    double halfSecondAfterDb, oneSecondAfterDb;
};

// A C4 held for one second.
inline Bell bell (int program, uint64_t seed)
{
    const auto t = programrender::play (program, { c4 }, 100, 1.0, 2.5, seed);
    const auto window = t.at (0.05);
    const auto levels = sig::windowLevelsDb (t.left.data(), t.right.data(), t.at (1.0), window);
    const double strike = std::max (levels[0], levels[1]);
    const double later = *std::max_element (levels.begin() + 3, levels.end());
    auto at = [&] (double s) { return sig::levelAtDb (t.left.data(), t.right.data(), t.size(), t.at (s), window) - strike; };
    return { later - strike, at (0.95), at (1.5), at (2.0) };
}

struct Gate
{
    int onsets;            // notes heard while the chord is held
    double movementDb;     // spread of 20 ms levels while held (5th to 95th percentile)
    double afterKeyUpDb;   // 0.3 s after key-up, against the last 50 ms held
};

// A C3 G3 E4 triad held for two seconds.
inline Gate gate (int program, uint64_t seed)
{
    const auto t = programrender::play (program, { c3, 55, 64 }, 100, 2.0, 3.0, seed);
    const auto held = t.at (2.0), from = t.at (0.1);
    const auto heard = sig::onsets (t.left.data(), t.right.data(), held, rate);
    const auto levels = sig::windowLevelsDb (t.left.data() + from, t.right.data() + from, held - from, t.at (0.02));
    const auto window = t.at (0.05);
    const double end = sig::levelAtDb (t.left.data(), t.right.data(), t.size(), held - window, window);
    const double tail = sig::levelAtDb (t.left.data(), t.right.data(), t.size(), t.at (2.3), window);
    return { (int) heard.size(), sig::percentile (levels, 0.95) - sig::percentile (levels, 0.05), tail - end };
}
} // namespace character
