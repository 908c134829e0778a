// The render path on its own: plain records, a transport and MIDI in, samples out.
#include "EngineFixture.h"
#include "engine/RenderPath.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterList.h"
#include "support/Signal.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace ostra;

namespace
{
// A render path with its block's records, played block by block as a host would.
struct Rig
{
    // The records are handed to path.process on every call, so a test changes a field here and the
    // next block sees it.
    VoiceSettings voice = enginetest::defaultSettings();
    FxSettings fx;
    ArpSettings arp;
    RenderSettings render;
    ostra::Transport transport;
    ostra::RenderPath path;

    // Rigs default to 44.1 kHz, blocks of up to 4096 samples and high quality. prepare runs before
    // any process call. In high quality the engine runs at twice the host rate, for example 96 kHz
    // for a 48 kHz host.
    explicit Rig (double rate = 44100.0, int block = 4096, bool high = true)
    {
        render.highQuality = high;
        path.prepare (rate, block, render);
    }

    // toHostBlockEnd: samples from this piece's start to the end of the host's block,
    // when the block comes in pieces.
    juce::AudioBuffer<float> process (int n, juce::MidiBuffer midi = {}, int channels = 2, int toHostBlockEnd = 0)
    {
        // The buffer is cleared first, so whatever is left in it after process came from the
        // render path.
        juce::AudioBuffer<float> out (channels, n);
        out.clear();
        path.process (out, midi, { voice, fx, arp, render, transport, toHostBlockEnd });
        return out;
    }

    // The single message sits at the given sample position, which may lie past n.
    juce::AudioBuffer<float> process (int n, const juce::MidiMessage& m, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, position);
        return process (n, midi);
    }

    // A decaying tail in the DC blocker's memory: a signal that runs through the DC,
    // rack, master and output stages without a note.
    void leaveDcTail (float left, float right)
    {
        // With the stored input at zero and the stored output at the given values, the blocker's
        // next outputs decay from those values. That gives sound through the later stages with no
        // note and no input.
        path.dcLastIn[0] = path.dcLastIn[1] = 0.0f;
        path.dcLastOut[0] = left;
        path.dcLastOut[1] = right;
    }

    void route (int slot, int source, int destination, float amount)
    {
        voice.routes[slot] = { source, destination, amount };
        // routeCount grows to cover the highest slot used. Lower slots that were never set stay as
        // they were.
        voice.routeCount = std::max (voice.routeCount, slot + 1);
    }
};

float peakOf (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = juce::jmax (peak, b.getMagnitude (c, 0, b.getNumSamples()));
    return peak;
}

float rmsOf (const juce::AudioBuffer<float>& b) { return sig::rms (b.getReadPointer (0), (size_t) b.getNumSamples()); }

juce::MidiMessage noteOn (int key) { return juce::MidiMessage::noteOn (1, key, (juce::uint8) 100); }
} // namespace

TEST (RenderPath, ANoteSoundsAndItsReleaseEnds)
{
    Rig rig;
    const auto attack = rig.process (2048, noteOn (69));
    EXPECT_GT (rmsOf (attack), 1.0e-3f);
    EXPECT_TRUE (sig::allFinite (attack.getReadPointer (1), 2048));
    EXPECT_EQ (rig.path.engine.activeVoiceCount.load(), 1);

    // After the note-off, 100 blocks (about 1.16 s at 44.1 kHz) allow for the release to end.
    rig.process (512, juce::MidiMessage::noteOff (1, 69));
    float later = 1.0f;
    for (int i = 0; i < 100; ++i)
        later = peakOf (rig.process (512));
    EXPECT_LT (later, 1.0e-4f);
    EXPECT_EQ (rig.path.engine.activeVoiceCount.load(), 0);
}

TEST (RenderPath, AnAutomatedValueMovesAShareEachSubBlockAndArrivesWithTheHostBlock)
{
    // The host moves the cutoff once per 256-sample block and hands the block over in
    // pieces. The voices' value goes the same share of the way each 32-sample
    // sub-block and reaches the block's value with its last one, not a step early.
    constexpr int hostBlock = 256;
    const int cutoff = enginetest::destinationIndex ("flt_cutoff");
    struct Case
    {
        bool high;
        int piece;
    };
    for (const auto c : { Case { false, 32 }, Case { false, 64 }, Case { true, 32 } })
    {
        SCOPED_TRACE (juce::String (c.high ? "high quality, " : "") + "pieces of " + juce::String (c.piece));
        Rig rig (48000.0, 512, c.high);
        rig.process (hostBlock, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        const float from = rig.voice.norm[cutoff];
        // The target is a plain 200 Hz, and its norm is derived from it. The assertion below makes
        // sure the move is big enough to measure.
        enginetest::setDestination (rig.voice, "flt_cutoff", 200.0f);
        const float to = rig.voice.norm[cutoff];
        ASSERT_GT (std::abs (to - from), 0.1f);

        for (int done = c.piece; done <= hostBlock; done += c.piece)
        {
            // The last argument counts the samples left in the host block, including this piece.
            // For pieces of 64 it is 256, 192, 128 and then 64.
            rig.process (c.piece, {}, 2, hostBlock - done + c.piece);
            // After done samples the value has covered done / 256 of the way, so 64 samples in it
            // is a quarter of the way.
            const float share = (float) done / (float) hostBlock;
            EXPECT_NEAR (rig.path.engine.settings.norm[cutoff], from + (to - from) * share, 1.0e-5f) << done << " samples in";
        }
        // Exact equality: the value arrives with the last piece, in both the norm and the plain
        // value.
        EXPECT_EQ (rig.path.engine.settings.norm[cutoff], to);
        EXPECT_EQ (rig.path.engine.settings.plain[cutoff], rig.voice.plain[cutoff]);
    }
}

TEST (RenderPath, PitchWheelSpansMinusOneToPlusOne)
{
    struct Case
    {
        int lsb, msb;
        float bend;
    };
    // The wheel value is lsb + 128 * msb, with 8192 as centre. 16383 gives +1 and 0 gives -1.
    // 0x5F7F is 12287, which is 4095 above centre, so it gives 4095 / 8191.
    const Case cases[] = { { 0x7F, 0x7F, 1.0f }, { 0x00, 0x00, -1.0f }, { 0x00, 0x40, 0.0f }, { 0x7F, 0x5F, (8191.0f - 4096.0f) / 8191.0f } };
    Rig rig;
    for (const auto& c : cases)
    {
        // Status 0xE3 is a pitch-wheel message on MIDI channel 4, placed at sample 10 of the
        // block.
        rig.process (64, juce::MidiMessage ((juce::uint8) 0xE3, (juce::uint8) c.lsb, (juce::uint8) c.msb), 10);
        EXPECT_FLOAT_EQ (rig.path.engine.pitchBend, c.bend) << c.lsb << " " << c.msb;
    }
}

TEST (RenderPath, ControllersAndPressureReachTheEngine)
{
    Rig rig;
    auto& engine = rig.path.engine;

    // Controller 64 from 64 up holds the pedal, 63 releases it, and the channel does not matter.
    rig.process (64, juce::MidiMessage::controllerEvent (5, 64, 100), 3);
    EXPECT_TRUE (engine.sustainPedal);
    rig.process (64, juce::MidiMessage::controllerEvent (1, 64, 63), 3);
    EXPECT_FALSE (engine.sustainPedal);

    rig.process (64, juce::MidiMessage::controllerEvent (2, 1, 127));
    EXPECT_FLOAT_EQ (engine.modWheel, 1.0f);
    rig.process (64, juce::MidiMessage::controllerEvent (2, 7, 0)); // other controllers are ignored
    EXPECT_FLOAT_EQ (engine.modWheel, 1.0f);

    rig.process (64, juce::MidiMessage::channelPressureChange (1, 127));
    EXPECT_FLOAT_EQ (engine.aftertouch, 1.0f);
    // Polyphonic pressure sets the single aftertouch value whatever the key: key 60 at 0 gives 0,
    // and key 127 at 64 gives 64/127.
    rig.process (64, juce::MidiMessage::aftertouchChange (1, 60, 0)); // poly pressure: its value
    EXPECT_FLOAT_EQ (engine.aftertouch, 0.0f);
    rig.process (64, juce::MidiMessage::aftertouchChange (1, 127, 64));
    EXPECT_NEAR (engine.aftertouch, 64.0f / 127.0f, 1.0e-6f);
}

TEST (RenderPath, AllNotesOffSilencesHeldNotes)
{
    for (int controller : { 120, 123 })
    {
        Rig rig;
        rig.process (512, noteOn (64));
        const float held = peakOf (rig.process (512));
        ASSERT_GT (held, 1.0e-3f);
        rig.process (512, juce::MidiMessage::controllerEvent (1, controller, 0));
        float later = 0.0f;
        for (int i = 0; i < 200; ++i) // up to 2.3 s for the release to end
            later = peakOf (rig.process (512));
        // Controllers 120 and 123 both bring the held note below 0.1% of its held peak.
        EXPECT_LT (later, held * 0.001f) << "controller " << controller;
    }
}

TEST (RenderPath, EventsPastTheEndOfTheBlockApplyAtItsEnd)
{
    Rig rig;
    // A pitch wheel of 0 placed at sample 500 in a 64-sample block still takes effect by the
    // block's end.
    rig.process (64, juce::MidiMessage::pitchWheel (1, 0), 500);
    EXPECT_FLOAT_EQ (rig.path.engine.pitchBend, -1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    // A zero-length block empties the MIDI buffer without applying the event, so the bend stays at
    // -1.
    rig.path.process (empty, midi, { rig.voice, rig.fx, rig.arp, rig.render, rig.transport });
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FLOAT_EQ (rig.path.engine.pitchBend, -1.0f);
}

TEST (RenderPath, QualityChangeMovesTheEngineAndKeepsTheDcBlocker)
{
    Rig switched (48000.0, 256), steady (48000.0, 256);
    for (auto* rig : { &switched, &steady })
        rig->leaveDcTail (0.5f, 0.5f);
    // Both rigs start in high quality, with the engine at twice the 48 kHz host rate.
    EXPECT_EQ (switched.path.engine.sampleRate, 96000.0);

    // Only switched drops to normal quality, and its engine moves to 48 kHz. The DC tail still
    // comes out sample for sample as in steady, so the blocker's memory survives the change.
    switched.render.highQuality = false;
    const auto a = switched.process (256);
    const auto b = steady.process (256);
    EXPECT_EQ (switched.path.engine.sampleRate, 48000.0);
    EXPECT_EQ (steady.path.engine.sampleRate, 96000.0);
    ASSERT_GT (peakOf (b), 0.4f);
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (a.getSample (0, i), b.getSample (0, i));

    switched.render.highQuality = true;
    // Returning to high quality takes effect within a 16-sample block.
    switched.process (16);
    EXPECT_EQ (switched.path.engine.sampleRate, 96000.0);
}

TEST (RenderPath, QualityChangeSilencesAHeldChordAndTheNextNotePlays)
{
    Rig rig;
    juce::MidiBuffer chord;
    for (int key : { 60, 64, 67 })
        chord.addEvent (noteOn (key), 0);
    rig.process (512, chord);
    const float before = rmsOf (rig.process (512));
    ASSERT_GT (before, 1.0e-3f);

    rig.render.highQuality = false;
    rig.process (512);
    const float after = rmsOf (rig.process (512));
    // After the quality change and one more block, the chord's level is below 3% of its level
    // before.
    EXPECT_LT (after, before * 0.03f);

    const auto next = rig.process (2048, noteOn (69));
    // A note after the change plays again, peaking above 10% of the chord's earlier RMS.
    EXPECT_GT (peakOf (next), before * 0.1f);
}

TEST (RenderPath, MasterAtItsFloorIsExactSilence)
{
    Rig rig;
    rig.render.masterDb = -48.0f;
    // prepare runs again after masterDb is set to -48. The test then expects exact zeros from the
    // first block on, despite a note and a 0.9 DC tail, and a peak meter of zero.
    rig.path.prepare (44100.0, 512, rig.render);
    rig.leaveDcTail (0.9f, 0.9f);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ (peakOf (rig.process (512, i == 0 ? noteOn (60) : juce::MidiMessage())), 0.0f) << "block " << i;
    EXPECT_EQ (rig.path.peakLevel.load(), 0.0f);
}

TEST (RenderPath, MasterRampsUpOverFiftyMilliseconds)
{
    Rig rig (44100.0, 4096);
    // The master starts at 0 and ramps to the level the render record asks for.
    rig.path.masterGain.setCurrentAndTargetValue (0.0f);
    // A tail of known shape: the DC blocker's decay from a stored output of 1.
    rig.leaveDcTail (1.0f, 1.0f);
    const auto out = rig.process (4096);

    // The test divides out c, the per-sample decay. With the stored input at zero and the output
    // at 1, sample i before the master gain is c^(i + 1), so gainAt leaves the master gain alone.
    const float c = (float) (1.0 - 16.0 * juce::MathConstants<double>::pi / 44100.0);
    auto gainAt = [&] (int i) { return out.getSample (0, i) / std::pow (c, (float) (i + 1)); };
    // A linear ramp of 2205 samples is 50 ms at 44.1 kHz. Sample 0 holds one step, 1/2205, and
    // sample 1102 holds 1103/2205, about 0.5. Sample 2204 reaches 1, and the gain holds there
    // afterwards.
    EXPECT_NEAR (gainAt (0), 1.0f / 2205.0f, 1.0e-4f);
    EXPECT_NEAR (gainAt (1102), 0.5f, 2.0e-3f);
    EXPECT_NEAR (gainAt (2204), 1.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (3000), 1.0f, 2.0e-3f);
}

TEST (RenderPath, PeakMeterFallsToNinetyPercentPerSilentBlock)
{
    Rig rig (44100.0, 256);
    // A silent block scales the meter by 0.9 whatever its length, so the 17-sample block brings
    // 0.9 to 0.81.
    rig.path.peakLevel = 1.0f;
    rig.process (256);
    EXPECT_FLOAT_EQ (rig.path.peakLevel.load(), 0.9f);
    rig.process (17);
    EXPECT_FLOAT_EQ (rig.path.peakLevel.load(), 0.81f);
}

TEST (RenderPath, AOneChannelOutputGetsTheAverageOfLeftAndRight)
{
    Rig stereo, mono;
    // Tails of 0.8 left and 0.2 right. Each mono sample must equal the average of the stereo rig's
    // two channels at that sample.
    stereo.leaveDcTail (0.8f, 0.2f);
    mono.leaveDcTail (0.8f, 0.2f);
    const auto s = stereo.process (512);
    const auto m = mono.process (512, juce::MidiBuffer(), 1);
    ASSERT_GT (peakOf (m), 0.4f);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (m.getSample (0, i), 0.5f * (s.getSample (0, i) + s.getSample (1, i)));
}

TEST (RenderPath, NonFiniteDcMemoryCostsOneSilentBlockThenSoundReturns)
{
    Rig rig;
    // NaN goes into one input memory and infinity into the other channel's output memory.
    rig.path.dcLastIn[0] = std::numeric_limits<float>::quiet_NaN();
    rig.path.dcLastOut[1] = std::numeric_limits<float>::infinity();

    const auto poisoned = rig.process (512);
    EXPECT_TRUE (sig::allFinite (poisoned.getReadPointer (0), 512));
    EXPECT_TRUE (sig::allFinite (poisoned.getReadPointer (1), 512));
    // After one block, every output sample and all four memories are finite. A new tail then
    // sounds, and so does a note in the second half of 4096 samples.
    for (float v : { rig.path.dcLastIn[0], rig.path.dcLastIn[1], rig.path.dcLastOut[0], rig.path.dcLastOut[1] })
        EXPECT_TRUE (std::isfinite (v));

    rig.leaveDcTail (0.5f, 0.5f);
    EXPECT_GT (peakOf (rig.process (512)), 0.4f);

    const auto note = rig.process (4096, noteOn (60));
    EXPECT_GT (sig::rms (note.getReadPointer (0) + 2048, 2048), 1.0e-3f);
}

TEST (RenderPath, OddRatesAndBlockSizesAreKeptToSafeOnes)
{
    Rig rig;
    // A NaN rate falls back to 44100 and a block of 0 to 1, and a one-sample block with a note
    // still renders finite output.
    rig.path.prepare (std::numeric_limits<double>::quiet_NaN(), 0, rig.render);
    EXPECT_EQ (rig.path.getHostRate(), 44100.0);
    EXPECT_EQ (rig.path.getMaxBlock(), 1);
    EXPECT_TRUE (sig::allFinite (rig.process (1, noteOn (60)).getReadPointer (0), 1));

    // A negative rate falls back to 44100, and a block of 2^30 is capped at maxPreparedBlock.
    rig.path.prepare (-1.0, 1 << 30, rig.render);
    EXPECT_EQ (rig.path.getHostRate(), 44100.0);
    EXPECT_EQ (rig.path.getMaxBlock(), ostra::RenderPath::maxPreparedBlock);
}

TEST (RenderPath, TheTransportReachesTheEngineTheArpeggiatorAndTheDelay)
{
    Rig rig;
    rig.transport = { 97.5, 8.25, true, true };
    rig.process (64);
    EXPECT_EQ (rig.path.engine.settings.bpm, 97.5);
    EXPECT_EQ (rig.path.engine.settings.isPlaying, true);
    // The position check that follows works like this: 64 host samples are 128 engine samples at
    // 88.2 kHz. That is 128/88200 s, which at 97.5/60 beats per second is added to 8.25.
    EXPECT_EQ (rig.path.effectSettings().tempo, 97.5);
    // The engine moves its own copy of the position on through the block.
    EXPECT_NEAR (rig.path.engine.settings.ppqPosition, 8.25 + 128.0 / 88200.0 * 97.5 / 60.0, 1.0e-6);
}

//==============================================================================
// Global modulation of the effects: sources as the engine reports them, summed per
// destination in the normalised domain, clamped, and shown to the editor.

TEST (RenderPath, AnLfoRouteMovesTheDelayMixAndItsDisplay)
{
    const int dlyMix = modDestinationIndex ("dly_mix");
    Rig rig;
    // The global LFO output is set directly. The full route adds it to the base 0.25, giving 0.75,
    // and the delay mix, its display and fxModulatedValue all show that.
    rig.path.engine.globalLfoOut[0] = 0.5f; // as the last render left it
    rig.voice.norm[dlyMix] = 0.25f;
    rig.route (0, ModSource::lfo1, dlyMix, 1.0f);
    rig.process (1);
    const float expected = juce::jlimit (0.0f, 1.0f, 0.25f + 0.5f);
    EXPECT_FLOAT_EQ (rig.path.effectSettings().delayMix, expected);
    EXPECT_FLOAT_EQ (rig.path.engine.displayValues[dlyMix].load(), expected);
    EXPECT_FLOAT_EQ (rig.path.fxModulatedValue (dlyMix), expected);
}

TEST (RenderPath, RoutesToOneEffectAddBeforeTheClamp)
{
    const int dlyTime = modDestinationIndex ("dly_time");
    struct Case
    {
        const char* name;
        float base, amount1, amount2, expectedNorm;
    };
    // Two macro routes at full macro add to the base, and only the sum is clamped. So 0.9 + 1 - 1
    // stays 0.9 rather than clipping to 1 and then falling.
    const Case cases[] = {
        { "two small pushes add", 0.2f, 0.25f, 0.25f, 0.7f },
        { "opposite pushes cancel", 0.5f, 0.5f, -0.5f, 0.5f },
        { "past the top gives the maximum", 0.6f, 0.5f, 0.5f, 1.0f },
        { "below the bottom gives the minimum", 0.3f, -0.5f, -0.5f, 0.0f },
        { "only the sum is clamped", 0.9f, 1.0f, -1.0f, 0.9f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig;
        rig.voice.macros[0] = rig.voice.macros[1] = 1.0f;
        rig.voice.norm[dlyTime] = c.base;
        rig.route (0, ModSource::macro1, dlyTime, c.amount1);
        rig.route (5, ModSource::macro2, dlyTime, c.amount2);
        rig.process (64);
        EXPECT_NEAR (rig.path.engine.displayValues[dlyTime].load(), c.expectedNorm, 1.0e-5f);
        // The delay time is compared as a plain value, converted from the expected norm through
        // the destination's range.
        EXPECT_NEAR (rig.path.effectSettings().delayTime, ostra::destinationRange (dlyTime).convertFrom0to1 (c.expectedNorm), 0.01f);
    }
}

TEST (RenderPath, VoiceRoutesNeverTouchTheEffects)
{
    Rig plain, routed;
    for (auto* rig : { &plain, &routed })
        rig->voice.macros[0] = 1.0f;
    for (int slot = 0; slot < ostra::numModSlots; ++slot)
        routed.route (slot, ModSource::macro1, ModDest::firstFx - 15 + slot, 1.0f); // the last one: drv_amt
    plain.process (64);
    routed.process (64);

    // Every display from firstFx + 1 on matches the unrouted rig, and the delay mix and reverb
    // size are unchanged. Only firstFx, the last slot's destination, shows the routed 1.0.
    for (int d = ModDest::firstFx + 1; d < ModDest::count; ++d)
        EXPECT_EQ (routed.path.engine.displayValues[d].load(), plain.path.engine.displayValues[d].load()) << modDestinationIds()[d];
    EXPECT_FLOAT_EQ (routed.path.engine.displayValues[ModDest::firstFx].load(), 1.0f);
    EXPECT_FLOAT_EQ (routed.path.effectSettings().delayMix, plain.path.effectSettings().delayMix);
    EXPECT_FLOAT_EQ (routed.path.effectSettings().reverbSize, plain.path.effectSettings().reverbSize);
}

TEST (RenderPath, WithoutRoutesTheEffectsGetTheirPlainValues)
{
    Rig rig;
    const int dlyTime = modDestinationIndex ("dly_time");
    // The delay time's norm is set from a plain 500, and the effect must get back 500 within 0.01.
    rig.voice.norm[dlyTime] = ostra::destinationRange (dlyTime).convertTo0to1 (500.0f);
    rig.fx.reverbPreDelay = 120.0f;
    rig.fx.chorusMode = 3;
    rig.process (64);
    EXPECT_NEAR (rig.path.effectSettings().delayTime, 500.0f, 0.01f);
    EXPECT_EQ (rig.path.effectSettings().reverbPreDelay, 120.0f);
    EXPECT_EQ (rig.path.effectSettings().chorusMode, 3);
    // With no routes, each effect destination's display equals the voice record's own norm.
    for (int d = ModDest::firstFx; d < ModDest::count; ++d)
        EXPECT_FLOAT_EQ (rig.path.engine.displayValues[d].load(), rig.voice.norm[d]) << modDestinationIds()[d];
}
