/*
 * Holds the process-wide colour style and the palette colours, and writes every palette entry from
 * one row of a fixed ARGB table. palette::all lists the entries' addresses in the table's column
 * order, so setColourStyle can copy a row by index. Until setColourStyle runs, the entries keep
 * their default value.
 */
#include "Palette.h"

namespace ostra::ui
{
// Reads 0 before setColourStyle has run, even though the palette entries have not been written
// yet.
int colourStyle = 0;

namespace palette
{
    juce::Colour background, panel, sectionPanel, control, outline, text, textDim, faint, field, fieldText,
        display, knobTrack, accent, accent2, accent3, accent4, accent5;
    juce::Colour operatorColours[numOperatorColours];
    juce::Colour keyWhite, keyBlack, logoTop, logoBottom, titleTop, titleBottom;

    const std::array<juce::Colour*, numColours>& all()
    {
        // Built once, on the first call. This order is the column order of styleColours. A new
        // entry needs a pointer here, a higher numColours and a value at the same position in
        // every row; otherwise later entries take the wrong colours.
        static const std::array<juce::Colour*, numColours> entries {
            &background, &panel, &sectionPanel, &control, &outline, &text, &textDim, &faint, &field,
            &fieldText, &display, &knobTrack, &accent, &accent2, &accent3, &accent4, &accent5,
            &operatorColours[0], &operatorColours[1], &operatorColours[2], &operatorColours[3],
            &keyWhite, &keyBlack, &logoTop, &logoBottom, &titleTop, &titleBottom
        };
        return entries;
    }
}

namespace
{
    // ARGB of every palette entry, in the order of palette::all(), one row per style.
    constexpr juce::uint32 styleColours[numColourStyles][palette::numColours] {
        // Neon
        { 0xFF0C0A1C, 0xFF130F29, 0xFF171332, 0xFF1F1A42, 0xFF2E2860, 0xFFE2DDFF, 0xFF8C86BD, 0xFF4A4480, 0xFF071A1C,
          0xFF2DE2E6, 0xFF071A1C, 0xFF0C0A1C, 0xFF2DE2E6, 0xFFFF3EA5, 0xFFFFB627, 0xFF9B5CFF, 0xFFB6FF4D,
          0xFFFF3EA5, 0xFF2DE2E6, 0xFFFFB627, 0xFF9B5CFF,
          0xFFDCD8F2, 0xFF130F29, 0xFFFFB627, 0xFFFF3EA5, 0xFFF4F6FF, 0xFF9A8CFF },
        // Studio
        { 0xFF16171A, 0xFF1C1E22, 0xFF222429, 0xFF2B2E34, 0xFF3A3E46, 0xFFE2E4E8, 0xFF989EA8, 0xFF5A5F68, 0xFF111316,
          0xFF74B8B4, 0xFF111316, 0xFF111316, 0xFF74B8B4, 0xFFC78A9C, 0xFFD1AA6C, 0xFF9D95C2, 0xFFA8BF7E,
          0xFFC78A9C, 0xFF74B8B4, 0xFFD1AA6C, 0xFF9D95C2,
          0xFFD8DADE, 0xFF25282D, 0xFFD1AA6C, 0xFFC78A9C, 0xFFF0F1F3, 0xFF7D838D },
        // Paper
        { 0xFFE6DFD0, 0xFFDBD3C2, 0xFFF1EBDF, 0xFFF9F5EC, 0xFFC3B9A5, 0xFF2C2924, 0xFF6E665A, 0xFFA1978A, 0xFFFAF6EE,
          0xFF2C2924, 0xFF24292A, 0xFFD5CCBA, 0xFF2F978F, 0xFFC5583F, 0xFFC8901F, 0xFF84639A, 0xFF6F9233,
          0xFFC5583F, 0xFF2F978F, 0xFFC8901F, 0xFF84639A,
          0xFFFBF8F1, 0xFF2C2924, 0xFFE0A030, 0xFFC5583F, 0xFF4A453D, 0xFF1E1C19 },
        // Mono
        { 0xFF121212, 0xFF181818, 0xFF1E1E1E, 0xFF272727, 0xFF363636, 0xFFE9E5DD, 0xFF9B968D, 0xFF5A5650, 0xFF0E0E0E,
          0xFFE3A857, 0xFF0E0E0E, 0xFF0E0E0E, 0xFFE3A857, 0xFFF0C27A, 0xFFD98E3A, 0xFFC9A77C, 0xFFE8CF9A,
          0xFFF0B44A, 0xFFD98F3A, 0xFFF5D08A, 0xFFB9844F,
          0xFFE2DED6, 0xFF1E1E1E, 0xFFF0B44A, 0xFFB9844F, 0xFFF3EFE7, 0xFF8A857C },
    };
}

const juce::StringArray& colourStyleNames()
{
    static const juce::StringArray names { "Neon", "Studio", "Paper", "Mono" };
    return names;
}

void setColourStyle (int style)
{
    // Clamping keeps the row index inside the table. For example, a stored 7 becomes 3 and -1
    // becomes 0.
    colourStyle = juce::jlimit (0, numColourStyles - 1, style);

    const auto& entries = palette::all();
    // entries.size() equals numColours, the length of a row, so each entry is overwritten on every
    // call.
    for (size_t i = 0; i < entries.size(); ++i)
        *entries[i] = juce::Colour (styleColours[colourStyle][i]);
}
}
