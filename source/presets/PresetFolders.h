#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// Where user presets and packs live: folders under the user's Documents.
namespace presetfolders
{
// The Documents folder: the system's answer when it is usable, else the home folder's
// "Documents"; an empty File when neither can be found, so that callers fail instead
// of writing at the root of the file system.
juce::File documents();

// The choice documents() makes, given the system's Documents and home folders.
juce::File chooseDocuments (const juce::File& systemDocuments, const juce::File& home);

// A folder below documents(), e.g. "Quarn/Presets"; empty when documents() is.
juce::File documentsChild (const juce::String& relativePath);

// Redirects documents() for the whole process (tests point it at a temporary
// folder); an empty File restores the system's folder. Message thread only.
void setDocumentsOverride (const juce::File& folder);

// At most this many entries of one folder are looked at, and at most this many of
// them with a listed extension (each of those costs a string and maybe a stat): a
// folder of millions of files must not stall a listing. A glance at a name costs
// little beyond the file system's own reading of the folder, about a third of a
// microsecond an entry, so the first bound keeps even two full folders within a
// tenth of a second of a step.
constexpr int maxFolderEntries = 200000;
constexpr int maxFolderCandidates = 100000;

// The regular files (links to them included) directly inside folder whose extension
// is one of extensions, compared ignoring case (JUCE's wildcards are case-sensitive
// on Linux). Empty when the folder is missing. Entries whose names are not valid
// UTF-8 are left out: JUCE would overrun its string buffer making a name of them.
juce::Array<juce::File> filesWithExtension (const juce::File& folder, const juce::StringArray& extensions);

// Sorts files by full path ignoring case: the order of every preset and pack list.
void sortByPathIgnoringCase (juce::Array<juce::File>& files);
} // namespace presetfolders
} // namespace ostra
