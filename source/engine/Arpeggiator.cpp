/*
 * Preparing stores -1 in currentStep; processing leaves the MIDI buffer untouched.
 */
#include "Arpeggiator.h"

void Arpeggiator::prepare (double) { currentStep.store (-1); }
void Arpeggiator::process (juce::MidiBuffer&, int, const ArpSettings&, double, bool, double) {}
