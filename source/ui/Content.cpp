/*
 * Paints the editor's fixed-size canvas. The component draws paintEditorHeader beneath its
 * children and hands paintOverChildren to the optional paintOver callback. The header fills the
 * background, then draws the band, a logo disc with cut bars, the gradient title and subtitle, and
 * four floor lines, all in canvas units.
 */
#include "Content.h"

#include "EditorFont.h"
#include "Palette.h"

namespace ostra::ui
{
namespace
{
    // The band's gradient runs from y 0 to this height, and a one-unit outline rule sits directly
    // below it.
    constexpr float headerHeight = 58.0f;

    void paintLogo (juce::Graphics& g)
    {
        const juce::Rectangle<float> disc (19.0f, 10.0f, 38.0f, 38.0f);
        // The clip to the circle stays in force only until this function returns, so the title and
        // floor lines are not clipped to the disc.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path circle;
        circle.addEllipse (disc);
        g.reduceClipRegion (circle);
        g.setGradientFill (juce::ColourGradient::vertical (palette::logoTop, disc.getY(), palette::logoBottom, disc.getBottom()));
        g.fillRect (disc);

        // Five bars, each thicker and lower than the last, cut by the disc.
        g.setColour (palette::panel);
        // Bar i starts at y = 29 + 4.2 i and is 1 + 0.6 i tall: bar 0 sits at 29 and is 1 unit
        // tall, bar 4 sits at 45.8 and is 3.4 tall, just inside the disc's bottom at 48.
        for (int i = 0; i < 5; ++i)
            g.fillRect (19.0f, 29.0f + 4.2f * (float) i, 38.0f, 1.0f + 0.6f * (float) i);
    }

    void paintTitle (juce::Graphics& g)
    {
        // A chrome-like sweep: light at the top, a dark band just below the middle, a
        // light edge after it, the deeper colour at the bottom.
        juce::ColourGradient fill (palette::titleTop, 0.0f, 10.0f,
                                   palette::titleTop.interpolatedWith (palette::titleBottom, 0.6f), 0.0f, 48.0f, false);
        // The dark band uses the plain bottom colour in the paper style and a darkened one in
        // every other style.
        fill.addColour (0.55, colourStyle == paperStyle ? palette::titleBottom : palette::titleBottom.darker (0.6f));
        fill.addColour (0.6, palette::titleTop.interpolatedWith (palette::titleBottom, 0.2f));
        fill.addColour (1.0, palette::titleBottom);
        g.setGradientFill (fill);
        g.setFont (makeFont (34.0f, juce::Font::bold).withExtraKerningFactor (0.12f));
        g.drawText ("QUARN", juce::Rectangle<float> (66.0f, 8.0f, 160.0f, 42.0f), juce::Justification::centredLeft, true);

        g.setColour (palette::accent2.withAlpha ((juce::uint8) 204));
        g.setFont (makeFont (9.0f, juce::Font::bold));
        g.drawText ("HYBRID FM SYNTH", juce::Rectangle<float> (68.0f, 44.0f, 160.0f, 12.0f), juce::Justification::centredLeft, true);
    }
}

Content::Content()
{
    // Opaque is a promise that paint covers every pixel, which the fillAll in paintEditorHeader
    // keeps.
    setOpaque (true);
}

Content::~Content() = default;

void Content::paint (juce::Graphics& g)
{
    paintEditorHeader (g);
}

void Content::paintOverChildren (juce::Graphics& g)
{
    if (paintOver)
        paintOver (g);
}

void paintEditorHeader (juce::Graphics& g)
{
    g.fillAll (palette::background);

    g.setGradientFill (juce::ColourGradient::vertical (palette::panel.brighter (0.08f), 0.0f, palette::background, headerHeight));
    g.fillRect (0.0f, 0.0f, (float) Content::width, headerHeight);
    g.setColour (palette::outline);
    g.fillRect (0.0f, headerHeight, (float) Content::width, 1.0f);

    paintLogo (g);
    paintTitle (g);

    // Floor lines behind the keyboard, closer together near the top.
    g.setColour (palette::accent2.withAlpha ((juce::uint8) 31));
    for (int i = 0; i < 4; ++i)
    {
        // y = 784 + 56 (i/4)^1.5, truncated, gives 784, 791, 803 and 820; the gaps of 7, 12 and 17
        // put the lines closer together near the top.
        const int y = 784 + (int) (56.0 * std::pow (i / 4.0, 1.5));
        g.fillRect (0, y, Content::width, 1);
    }
}
}
