#pragma once

namespace ostra
{
// The instrument's dimensions. Every count of operators, LFOs, macros, slots, voices
// or steps in the code comes from here.
constexpr int numOperators = 4;                          // A, B, C, D
constexpr int numFmPairs = numOperators * numOperators;  // every ordered pair, self-links included
constexpr int numModEnvelopes = 2;                       // Env 2 and Env 3
constexpr int firstModEnvelope = 2;                      // the number in their ids and names
constexpr int numLfos = 4;
constexpr int numLfoPoints = 32;                         // points of a drawn LFO shape
constexpr int numMacros = 4;
constexpr int maxMacroNameLength = 14;
constexpr int numModSlots = 16;
constexpr int numModSources = 17;                        // None, then the sixteen sources
constexpr int maxDestinations = 128;                     // room in the destination arrays
constexpr int numVoices = 16;
constexpr int maxUnison = 8;
constexpr int numArpSteps = 16;
constexpr int maxArpOctaves = 4;
constexpr int numFactoryTables = 12;
constexpr int customTableChoice = numFactoryTables;      // "Custom" follows the built-in tables
constexpr int subBlockSize = 32;                         // samples between control-rate updates
constexpr int numMidiKeys = 128;
} // namespace ostra
