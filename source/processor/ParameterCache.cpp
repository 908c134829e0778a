#include "ParameterCache.h"
#include "ParameterLayout.h"

ParameterCache ParameterCache::bind (const juce::AudioProcessorValueTreeState& tree)
{
    // A parameter missing from the layout is a programming error; in a release
    // build it reads as 0 rather than dereferencing null on the audio thread.
    static const std::atomic<float> missing { 0.0f };
    auto raw = [&tree] (const juce::String& id) -> Raw
    {
        auto* p = tree.getRawParameterValue (id);
        jassert (p != nullptr);
        return p != nullptr ? p : &missing;
    };

    ParameterCache c;
    c.quality = raw ("quality");
    c.master = raw ("master");

    c.arpOn = raw ("arp_on");
    c.arpMode = raw ("arp_mode");
    c.arpRate = raw ("arp_rate");
    c.arpOctaves = raw ("arp_oct");
    c.arpGate = raw ("arp_gate");
    c.arpSwing = raw ("arp_swing");
    c.arpLatch = raw ("arp_latch");
    c.arpLength = raw ("arp_length");

    for (int op = 0; op < 4; ++op)
    {
        auto& o = c.operators[op];
        o.on = raw (operatorParamId (op, "on"));
        o.warpMode = raw (operatorParamId (op, "warpmode"));
        o.velocity = raw (operatorParamId (op, "vel"));
        o.attack = raw (operatorParamId (op, "att"));
        o.decay = raw (operatorParamId (op, "dec"));
        o.sustain = raw (operatorParamId (op, "sus"));
        o.release = raw (operatorParamId (op, "rel"));
        o.table = raw (operatorParamId (op, "table"));
    }

    c.noiseOn = raw ("noise_on");
    c.filterOn = raw ("flt_on");
    c.filterType = raw ("flt_type");
    c.ampAttack = raw ("amp_att");
    c.ampDecay = raw ("amp_dec");
    c.ampSustain = raw ("amp_sus");
    c.ampRelease = raw ("amp_rel");
    c.ampVelocity = raw ("amp_vel");

    for (int e = 0; e < 2; ++e)
    {
        auto& env = c.envelopes[e];
        env.attack = raw (envParamId (e + 2, "att"));
        env.decay = raw (envParamId (e + 2, "dec"));
        env.sustain = raw (envParamId (e + 2, "sus"));
        env.release = raw (envParamId (e + 2, "rel"));
    }

    for (int l = 0; l < 4; ++l)
    {
        auto& lfo = c.lfos[l];
        lfo.shape = raw (lfoParamId (l, "shape"));
        lfo.sync = raw (lfoParamId (l, "sync"));
        lfo.division = raw (lfoParamId (l, "div"));
        lfo.mode = raw (lfoParamId (l, "mode"));
        lfo.phase = raw (lfoParamId (l, "phase"));
        lfo.delay = raw (lfoParamId (l, "delay"));
    }

    c.poly = raw ("poly");
    c.legato = raw ("legato");
    c.glide = raw ("glide");
    c.bend = raw ("bend");
    c.unisonCount = raw ("uni_count");
    for (int m = 0; m < 4; ++m)
        c.macros[m] = raw (macroParamId (m));

    for (int s = 0; s < 16; ++s)
    {
        c.slots[s].source = raw (modSlotParamId (s, "src"));
        c.slots[s].destination = raw (modSlotParamId (s, "dst"));
        c.slots[s].amount = raw (modSlotParamId (s, "amt"));
    }

    c.driveOn = raw ("drv_on");
    c.driveMode = raw ("drv_mode");
    c.crushOn = raw ("crs_on");
    c.phaserOn = raw ("phs_on");
    c.chorusOn = raw ("cho_on");
    c.chorusMode = raw ("cho_mode");
    c.chorusFeedback = raw ("cho_fb");
    c.delayOn = raw ("dly_on");
    c.delaySync = raw ("dly_sync");
    c.delayPingPong = raw ("dly_pp");
    c.delayDivision = raw ("dly_div");
    c.reverbOn = raw ("rev_on");
    c.reverbPreDelay = raw ("rev_pre");
    c.tapeOn = raw ("tape_on");
    c.compOn = raw ("cmp_on");
    return c;
}
