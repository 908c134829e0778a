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
void SynthEngine::handleController (int, int) {}
void SynthEngine::handlePitchWheel (int) {}
void SynthEngine::render (float*, float*, int) {}
float SynthEngine::getGlobalSourceValue (int) const noexcept { return 0.0f; }
