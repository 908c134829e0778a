#include "SynthEngine.h"

SynthEngine::SynthEngine() = default;
SynthEngine::~SynthEngine() = default;

void SynthEngine::setSampleRate (double rate)
{
    sampleRate = rate;
    reset();
}

void SynthEngine::setSettings (const VoiceSettings& newSettings) { settings = newSettings; }
void SynthEngine::reset() {}
void SynthEngine::noteOn (int, float) {}
void SynthEngine::noteOff (int) {}
void SynthEngine::allNotesOff() {}
void SynthEngine::handleController (int controller, int value)
{
    if (controller == 1)
        modWheel = (float) value * (1.0f / 127.0f);
    else if (controller == 64)
        sustainPedal = value >= 64;
    else if (controller == 120 || controller == 123)
        allNotesOff();
}

void SynthEngine::handlePitchWheel (int value)
{
    pitchBend = juce::jlimit (-1.0f, 1.0f, (float) (value - 8192) / 8191.0f);
}
void SynthEngine::render (float*, float*, int) {}
float SynthEngine::getGlobalSourceValue (int) const noexcept { return 0.0f; }
