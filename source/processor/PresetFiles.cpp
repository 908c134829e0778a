#include "OstraProcessor.h"
#include "presets/BankSelection.h"
#include "presets/PresetLoading.h"

bool OstraProcessor::savePresetFile (const juce::String& name) { return saveUserPreset (patch, name); }
bool OstraProcessor::loadPresetFile (const juce::File& file) { return loadUserPreset (patch, file); }
bool OstraProcessor::loadPackPreset (int pack, int preset) { return ::loadPackPreset (patch, pack, preset); }
juce::String OstraProcessor::getBankName() const { return bankName (patch); }
