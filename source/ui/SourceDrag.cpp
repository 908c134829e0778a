#include "SourceDrag.h"

#include "engine/params/ModIndices.h"

namespace ostra::ui
{
namespace
{
    const juce::String prefix { "src:" };
}

juce::var sourceDragDescription (int source)
{
    return prefix + juce::String (source);
}

int sourceFromDragDescription (const juce::var& description)
{
    const auto text = description.toString();
    if (! text.startsWith (prefix))
        return 0;

    // A decimal integer: leading blanks, an optional sign, then the digits up to the
    // first other character. Read as 64 bits so a long number cannot wrap into range.
    auto rest = text.substring (prefix.length()).trimStart();
    bool negative = false;
    if (rest.startsWithChar ('-') || rest.startsWithChar ('+'))
    {
        negative = rest.startsWithChar ('-');
        rest = rest.substring (1);
    }

    juce::int64 value = 0;
    for (auto c : rest)
    {
        if (c < '0' || c > '9' || value > ModSource::count)
            break;
        value = value * 10 + (c - '0');
    }

    if (negative || value < ModSource::env2 || value >= ModSource::count)
        return 0;
    return (int) value;
}
}
