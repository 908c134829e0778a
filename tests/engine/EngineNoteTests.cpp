/*
 * Tests the engine's note handling through its public voice fields. It covers which voice a
 * note-on takes, how a stolen voice fades and then restarts, the sustain pedal, mono play with and
 * without legato, glide timing and changing poly while notes sound. It also covers the
 * all-notes-off controller, reset and the values published for display. Every case sends notes
 * straight to an engine from makeEngine and renders with the fixture's render in 512-sample
 * blocks. The sample counts below are set against those blocks and the 48 kHz rate.
 */
#include "EngineFixture.h"
#include "engine/params/ModIndices.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace enginetest;

namespace
{
// Matches makeEngine's default rate, so 4800 samples are 100 ms and 48000 are one second.
constexpr double rate = 48000.0;

VoiceSettings polySettings (int poly)
{
    auto s = defaultSettings();
    s.poly = poly;
    return s;
}

double pitchOf (const std::vector<float>& x)
{
    return sig::zeroCrossingFrequency (x.data(), x.size(), rate);
}

// Returns the index of the first sounding voice that holds key, or -1. A voice still fading toward
// a pending note keeps its old note, so it is found under the old key.
int voicePlaying (const SynthEngine& e, int key)
{
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (e.voices[i].note == key && e.voices[i].isSounding())
            return i;
    return -1;
}
} // namespace

TEST (EngineAllocation, PicksSameKeyThenFreeThenOldestReleasedThenOldest)
{
    auto e = makeEngine (polySettings (4));
    for (int key : { 60, 62, 64, 65 })
        e->noteOn (key, 1.0f);
    render (*e, 64);
    const int expected[] = { 60, 62, 64, 65 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (e->voices[i].note, expected[i]) << "free voices in index order";

    // Same key, still sounding: the voice restarts in place.
    e->noteOn (62, 1.0f);
    // The repeated key keeps voice 1 and starts no steal. It also gives voice 1 a newer start
    // stamp than voice 2.
    EXPECT_EQ (e->voices[1].note, 62);
    EXPECT_FALSE (e->voices[1].stealing);

    // Released voices go first, the oldest start among them (64 started before 62's restart).
    e->noteOff (62);
    e->noteOff (64);
    // Voices 1 and 2 are released, and voice 2 (key 64) started before 62's restart. So 67 takes
    // voice 2, which fades with 67 as its pendingNote.
    e->noteOn (67, 1.0f);
    EXPECT_TRUE (e->voices[2].stealing);
    EXPECT_EQ (e->voices[2].pendingNote, 67);

    // The other released voice (62) is next; voice 2 now carries a newer stamp.
    e->noteOn (69, 1.0f);
    EXPECT_TRUE (e->voices[1].stealing);
    EXPECT_EQ (e->voices[1].pendingNote, 69);

    // Every gate open: the oldest start overall.
    auto held = makeEngine (polySettings (4));
    for (int key : { 60, 62, 64, 65 })
        held->noteOn (key, 1.0f);
    // Voice 0 now has the newest stamp, so when 70 needs a voice, voice 1 (key 62) is the oldest
    // start and is stolen.
    held->noteOn (60, 1.0f); // restarting 60 makes voice 1 the oldest
    held->noteOn (70, 1.0f);
    EXPECT_EQ (held->voices[1].pendingNote, 70);
    EXPECT_TRUE (held->voices[1].stealing);

    // Voices beyond poly are never used.
    for (int i = 4; i < SynthEngine::numVoices; ++i)
        EXPECT_TRUE (e->voices[i].isIdle());
}

TEST (EngineAllocation, StolenVoiceFadesForThreeMillisecondsAndRestartsOnASubBlockBoundary)
{
    auto e = makeEngine (polySettings (2));
    e->noteOn (60, 1.0f);
    e->noteOn (64, 1.0f);
    render (*e, 4800);
    // Both voices are held, so the oldest start, voice 0, is taken.
    e->noteOn (67, 1.0f); // steals voice 0

    // 3 ms at 48 kHz is 144 samples: the fade ends inside the fifth sub-block.
    auto out = render (*e, 128);
    EXPECT_TRUE (e->voices[0].stealing);
    EXPECT_EQ (e->voices[0].note, 60);
    EXPECT_GT (e->voices[0].stealFade, 0.0f);
    // These 32 samples finish the fifth 32-sample sub-block (samples 128 to 159), inside which the
    // 144-sample fade ends. The pending note takes over at that boundary, with its amp envelope in
    // attack from near silence.
    render (*e, 32);
    EXPECT_FALSE (e->voices[0].stealing);
    EXPECT_EQ (e->voices[0].note, 67);
    EXPECT_EQ (e->voices[0].pendingNote, -1);
    EXPECT_EQ (e->voices[0].envelopes[Voice::ampEnvelope].stage, Envelope::attack);
    EXPECT_LT (e->voices[0].envelopes[Voice::ampEnvelope].level, 0.01f) << "the new note starts from silence";
}

TEST (EngineAllocation, SecondNoteOnAFadingVoiceReplacesItsPendingNote)
{
    // With two voices held, 64 steals voice 0. Then 65 arrives during the fade and replaces the
    // pending 64 on that voice instead of taking voice 1.
    auto e = makeEngine (polySettings (1 + 1));
    e->noteOn (60, 1.0f);
    e->noteOn (62, 1.0f);
    render (*e, 480);
    e->noteOn (64, 1.0f);
    e->noteOn (65, 1.0f);
    EXPECT_EQ (e->voices[0].pendingNote, 65);
    render (*e, 480);
    EXPECT_EQ (voicePlaying (*e, 64), -1);
    EXPECT_EQ (voicePlaying (*e, 65), 0);
}

TEST (EngineAllocation, NoteOffDuringTheFadeCancelsThePendingNote)
{
    auto e = makeEngine (polySettings (2));
    e->noteOn (60, 1.0f);
    e->noteOn (62, 1.0f);
    render (*e, 480);
    e->noteOn (64, 1.0f);
    // Releasing the pending key during the fade leaves voice 0 idle once the fade ends, with only
    // voice 1 (key 62) still counted.
    e->noteOff (64);
    render (*e, 960);
    EXPECT_EQ (voicePlaying (*e, 64), -1);
    EXPECT_TRUE (e->voices[0].isIdle());
    EXPECT_EQ (e->activeVoiceCount.load(), 1);
}

TEST (EngineAllocation, LoweringPolyLetsHigherVoicesRingOut)
{
    auto e = makeEngine (polySettings (8));
    for (int k = 0; k < 8; ++k)
        e->noteOn (60 + k, 1.0f);
    render (*e, 480);
    auto s = polySettings (2);
    e->setSettings (s);
    // The new note takes one of the first two voices. The count stays at 8 because voices 2 to 7
    // are left to ring out rather than cut off.
    e->noteOn (80, 1.0f);
    EXPECT_EQ (e->activeVoiceCount.load(), 8);
    EXPECT_LT (voicePlaying (*e, 80), 2);
    render (*e, 480);
    EXPECT_TRUE (e->voices[7].isSounding());
}

TEST (EngineAllocation, KeysOutsideTheMidiRangeAreIgnored)
{
    // Keys outside 0 to 127 start no voice and change neither the held-key count nor the active
    // count, whether they come as note-on or note-off.
    auto e = makeEngine (defaultSettings());
    for (int key : { -1, 128, 100000, -100000 })
    {
        e->noteOn (key, 1.0f);
        e->noteOff (key);
    }
    render (*e, 64);
    EXPECT_EQ (e->activeVoiceCount.load(), 0);
    EXPECT_EQ (e->heldKeyCount, 0);
}

TEST (EngineSustain, PedalHoldsReleasedNotesAndLiftingReleasesThemAll)
{
    auto e = makeEngine (defaultSettings());
    // Controller 64 at 127 holds the pedal down, so the later note-offs leave both voices sounding
    // through the 500 ms hold. The level is checked over its last 100 ms.
    e->handleController (64, 127);
    e->noteOn (60, 1.0f);
    e->noteOn (64, 1.0f);
    render (*e, 4800);
    e->noteOff (60);
    e->noteOff (64);
    const auto held = render (*e, 24000);
    EXPECT_EQ (e->activeVoiceCount.load(), 2);
    EXPECT_GT (sig::rms (held.left.data() + 19200, 4800), 0.05f);

    // Lifting the pedal releases both notes. The test expects the default release to finish within
    // one second, with the last 100 ms below 1e-4.
    e->handleController (64, 0);
    const auto after = render (*e, 48000);
    EXPECT_LT (sig::rms (after.left.data() + 43200, 4800), 1.0e-4f);
    EXPECT_EQ (e->activeVoiceCount.load(), 0);
}

TEST (EngineMono, LegatoMovesPitchWithoutRestartingAndFallsBackToTheHeldKey)
{
    auto s = polySettings (1);
    s.legato = true;
    auto e = makeEngine (s);
    e->noteOn (60, 1.0f);
    render (*e, 9600);
    e->noteOn (64, 1.0f);
    const auto up = render (*e, 24000);
    // The second key moves the running voice's pitch without putting the amp envelope back into
    // attack, so the first 10 ms already have level. 329.63 Hz and 261.63 Hz are keys 64 and 60 at
    // A440 tuning.
    EXPECT_NE (e->voices[0].envelopes[Voice::ampEnvelope].stage, Envelope::attack);
    EXPECT_NEAR (pitchOf (up.left), 329.63, 0.3);
    EXPECT_GT (sig::rms (up.left.data(), 480), 0.05f) << "no new attack from silence";

    e->noteOff (64);
    const auto back = render (*e, 24000);
    EXPECT_NEAR (pitchOf (back.left), 261.63, 0.3);
    // Releasing 64 falls back to the still-held 60 with the gate open. Releasing 60 as well starts
    // the release, and the voice stays counted while it decays.
    EXPECT_TRUE (e->voices[0].gate);

    e->noteOff (60);
    EXPECT_EQ (e->voices[0].envelopes[Voice::ampEnvelope].stage, Envelope::release);
    EXPECT_EQ (e->activeVoiceCount.load(), 1);
}

TEST (EngineMono, WithoutLegatoTheFallBackRestartsWithTheLastVelocity)
{
    auto e = makeEngine (polySettings (1));
    e->noteOn (60, 0.3f);
    e->noteOn (64, 0.9f);
    render (*e, 4800);
    EXPECT_EQ (e->voices[0].note, 64);
    e->noteOff (64);
    EXPECT_EQ (e->voices[0].note, 60);
    EXPECT_EQ (e->voices[0].envelopes[Voice::ampEnvelope].stage, Envelope::attack);
    // Without legato, the fall-back to 60 restarts the attack. The voice keeps 0.9, the velocity
    // of the last note played, not the 0.3 that key 60 was struck with.
    EXPECT_FLOAT_EQ (e->voices[0].velocity, 0.9f);
    EXPECT_NEAR (pitchOf (render (*e, 24000).left), 261.63, 0.3);
}

TEST (EngineGlide, PitchCoversNinetyNinePercentInTheGlideTime)
{
    // Covers legato mono and poly at 0.1 s, then legato mono at 0.5 s. In the poly case the first
    // note is released, and the new voice still starts its glide from pitch 60.
    struct Case { bool mono; float glide; };
    for (const auto& c : { Case { true, 0.1f }, Case { false, 0.1f }, Case { true, 0.5f } })
    {
        auto s = polySettings (c.mono ? 1 : 8);
        s.legato = c.mono;
        s.glide = c.glide;
        auto e = makeEngine (s);
        e->noteOn (60, 1.0f);
        render (*e, 4800);
        if (! c.mono)
            e->noteOff (60);
        e->noteOn (72, 1.0f);
        const int v = voicePlaying (*e, 72);
        ASSERT_GE (v, 0);
        EXPECT_FLOAT_EQ (e->voices[v].currentPitch, 60.0f);
        // Half the glide time is 2400 samples for 0.1 s, and at that point the pitch must be
        // between 66 and 71.
        render (*e, (int) (c.glide * rate / 2));
        const float half = e->voices[v].currentPitch;
        EXPECT_GT (half, 66.0f);
        EXPECT_LT (half, 71.0f);
        render (*e, (int) (c.glide * rate / 2));
        // After the full glide time the pitch is 0.12 semitone short of 72, give or take 0.03: 99%
        // of the 12-semitone jump.
        EXPECT_NEAR (e->voices[v].currentPitch, 72.0f - 0.12f, 0.03f) << "glide " << c.glide;
    }
}

TEST (EngineMono, SwitchingToMonoWhileNotesSoundLeavesNoStuckOrGhostNotes)
{
    // Notes held in poly, then poly becomes 1 (automation or a mono preset).
    auto e = makeEngine (polySettings (8));
    e->noteOn (60, 1.0f);
    e->noteOn (62, 1.0f);
    render (*e, 480);
    // Poly drops to 1 while voices 0 and 1 hold 60 and 62. Both note-offs must still release,
    // including 62 on voice 1, which mono play no longer uses.
    e->setSettings (polySettings (1));
    e->noteOff (62);
    e->noteOff (60);
    render (*e, 48000);
    EXPECT_EQ (e->activeVoiceCount.load(), 0) << "voice 1 must not hang";

    // A steal pending on voice 1 when mono begins: its note-off cancels it.
    auto e2 = makeEngine (polySettings (2));
    e2->noteOn (60, 1.0f);
    e2->noteOn (62, 1.0f);
    render (*e2, 480);
    e2->noteOff (60);
    e2->noteOn (64, 1.0f); // steals voice 0 (released)
    e2->noteOn (65, 1.0f); // steals voice 1 (oldest)
    // Both voices are fading toward pending notes when poly becomes 1. The note-offs of 65, 64 and
    // 62 must leave nothing active after one second.
    e2->setSettings (polySettings (1));
    e2->noteOff (65);
    e2->noteOff (64);
    e2->noteOff (62);
    render (*e2, 48000);
    EXPECT_EQ (e2->activeVoiceCount.load(), 0);

    // Voice 0 stealing with a pending note: a mono note-on replaces it.
    auto e3 = makeEngine (polySettings (2));
    e3->noteOn (60, 1.0f);
    e3->noteOn (62, 1.0f);
    render (*e3, 480);
    e3->noteOn (64, 1.0f); // voice 0 fades towards 64
    // With poly at 1, the note-on of 67 takes over voice 0, which is fading toward 64. Key 64
    // never sounds.
    e3->setSettings (polySettings (1));
    e3->noteOn (67, 1.0f);
    render (*e3, 960);
    EXPECT_EQ (e3->voices[0].note, 67);
    EXPECT_EQ (voicePlaying (*e3, 64), -1);
}

TEST (EngineControllers, AllNotesOffAndResetSilence)
{
    auto e = makeEngine (defaultSettings());
    e->noteOn (60, 1.0f);
    e->noteOn (67, 1.0f);
    render (*e, 480);
    // Controller 123 clears the held keys at once, and the voices finish their release within the
    // following second.
    e->handleController (123, 0);
    EXPECT_EQ (e->heldKeyCount, 0);
    render (*e, 48000);
    EXPECT_EQ (e->activeVoiceCount.load(), 0);

    e->noteOn (60, 1.0f);
    e->handleController (1, 127);
    EXPECT_FLOAT_EQ (e->modWheel, 1.0f);
    // Reset silences at once: the very next 480 samples are exactly zero, although note 60 was
    // just started.
    e->reset();
    const auto out = render (*e, 480);
    EXPECT_EQ (sig::peak (out.left), 0.0f);
}

TEST (EnginePublishing, DisplayValuesFollowTheNewestVoiceOrThePatch)
{
    auto s = defaultSettings();
    s.routes[0] = ModRoute { ModSource::modWheel, destinationIndex ("flt_cutoff"), 0.5f };
    s.routeCount = 1;
    auto e = makeEngine (s);
    e->handleController (1, 127);
    render (*e, 64);
    const int cutoff = destinationIndex ("flt_cutoff");
    // With no voice sounding, the display shows the patch's own normalised cutoff, even though the
    // wheel is at full and routed to it.
    EXPECT_FLOAT_EQ (e->displayValues[cutoff].load(), s.norm[cutoff]);
    EXPECT_EQ (e->activeVoiceCount.load(), 0);

    e->noteOn (72, 0.5f);
    render (*e, 64);
    // Once a voice sounds, the display shows that voice's modulated value: the base plus 0.5 from
    // the full wheel, clamped at 1. The velocity source reads back the note-on's 0.5.
    EXPECT_NEAR (e->displayValues[cutoff].load(), std::min (1.0f, s.norm[cutoff] + 0.5f), 1.0e-6);
    EXPECT_FLOAT_EQ (e->getGlobalSourceValue (ModSource::velocity), 0.5f);
    EXPECT_FLOAT_EQ (e->getGlobalSourceValue (ModSource::note), 0.2f);
    EXPECT_FLOAT_EQ (e->getGlobalSourceValue (ModSource::modWheel), 1.0f);
    EXPECT_GT (e->getGlobalSourceValue (ModSource::ampEnv), 0.0f);
    EXPECT_EQ (e->activeVoiceCount.load(), 1);
}
