#pragma once

#include "FactoryPreset.h"

#include <initializer_list>
#include <utility>

namespace ostra
{
// Section builders for writing factory presets as short lists of plain values.
// Each returns the section's parameter values in a fixed order; the effect, filter
// and arp builders also switch their section on. None switches anything off, so a
// section a preset leaves out keeps its reset value.

using OperatorFields = std::initializer_list<std::pair<const char*, float>>;

// op<X>_on 1, then op<X>_<field> for each pair, in the order given.
ParamList operatorParams (char letter, OperatorFields fields);
ParamList operatorEnvelopeParams (char letter, float attack, float decay, float sustain, float release);
ParamList ampEnvelopeParams (float attack, float decay, float sustain, float release, float level, float velocity);
ParamList env2Params (float attack, float decay, float sustain, float release);
ParamList filterParams (int type, float cutoff, float resonance, float drive, float keyTracking);
ParamList lfoParams (int number, int shape, float rate, int mode, float delay, bool sync, int division, float smooth);
ParamList unisonParams (int count, float detune, float width);
ParamList chorusParams (int mode, float mix, float rate, float depth);
ParamList reverbParams (float mix, float size, float decay, float damping, float preDelayMs);
ParamList delayParams (float mix, int division, float feedback, float tone, bool pingPong);
ParamList tapeParams (float wow, float flutter, float age, float hiss);
ParamList crusherParams (float bits, float rate, float mix);
ParamList driveParams (int mode, float amount, float tone, float mix);
ParamList compressorParams (float amount, float mix);
ParamList phaserParams (float mix, float rate, float depth, float feedback);
ParamList monoParams (float glide, bool legato);
ParamList operatorOutParams (float a, float b, float c, float d);
ParamList arpParams (int mode, int rate, int octaves, float gate, float swing);

// Appends the factory presets in build order (the preset data lives in its own file).
void addFactoryPresets (std::vector<FactoryPreset>& bank);
} // namespace ostra
