/*
 * Tests the global colour style. setColourStyle clamps its index to 0 through 3, stores it in
 * colourStyle and rewrites the palette's colours, and every later palette read and style-colour
 * helper sees the result. Each test therefore sets the style it needs first. The file also covers
 * operator colour clamping, the mod source colours, how each style reshapes a colour, and the
 * editor font helper.
 */
#include "support/UiTestKit.h"
#include "ui/EditorFont.h"
#include "ui/Palette.h"
#include "ui/StyleColours.h"

#include <gtest/gtest.h>

using namespace ostra;
using namespace ostra::ui;

namespace
{
struct StyleCase
{
    int requested;
    int expected;
};

class ColourStyleClamp : public ::testing::TestWithParam<StyleCase> {};

TEST_P (ColourStyleClamp, StoresTheClampedIndexAndWritesThatPalette)
{
    const auto [requested, expected] = GetParam();
    // Starting from a different style means a palette left over from the requested style cannot
    // pass by accident.
    setColourStyle (expected == 0 ? 3 : 0); // start from another style
    setColourStyle (requested);

    EXPECT_EQ (colourStyle, expected);
    // One background per style, in style index order 0 to 3, indexed by the expected style.
    const juce::uint32 backgrounds[] { 0xFF0C0A1C, 0xFF16171A, 0xFFE6DFD0, 0xFF121212 };
    EXPECT_EQ (palette::background.getARGB(), backgrounds[expected]);
}

// The cases include the int extremes, so the clamp must hold at both ends without overflowing.
INSTANTIATE_TEST_SUITE_P (Styles, ColourStyleClamp,
                          ::testing::Values (StyleCase { std::numeric_limits<int>::min(), 0 }, StyleCase { -1, 0 },
                                             StyleCase { 0, 0 }, StyleCase { 1, 1 }, StyleCase { 2, 2 },
                                             StyleCase { 3, 3 }, StyleCase { 4, 3 }, StyleCase { 7, 3 },
                                             StyleCase { std::numeric_limits<int>::max(), 3 }),
                          [] (const auto& info)
                          {
                              const int r = info.param.requested;
                              // Builds names such as "Minus1Gives0". The value is widened to long
                              // long before negation because negating the minimum int overflows in
                              // int.
                              return (r < 0 ? "Minus" + std::to_string (-(long long) r) : std::to_string (r)) + "Gives"
                                   + std::to_string (info.param.expected);
                          });

TEST (Palette, SpotColoursOfEveryStyle)
{
    struct Spot
    {
        // Holds a pointer because each style change rewrites the colour at the same address, so
        // the check reads the current value.
        const juce::Colour* colour;
        juce::uint32 neon, studio, paper, mono;
    };
    const Spot spots[] {
        { &palette::panel, 0xFF130F29, 0xFF1C1E22, 0xFFDBD3C2, 0xFF181818 },
        { &palette::text, 0xFFE2DDFF, 0xFFE2E4E8, 0xFF2C2924, 0xFFE9E5DD },
        { &palette::fieldText, 0xFF2DE2E6, 0xFF74B8B4, 0xFF2C2924, 0xFFE3A857 },
        { &palette::display, 0xFF071A1C, 0xFF111316, 0xFF24292A, 0xFF0E0E0E },
        { &palette::accent2, 0xFFFF3EA5, 0xFFC78A9C, 0xFFC5583F, 0xFFF0C27A },
        { &palette::accent5, 0xFFB6FF4D, 0xFFA8BF7E, 0xFF6F9233, 0xFFE8CF9A },
        { &palette::operatorColours[0], 0xFFFF3EA5, 0xFFC78A9C, 0xFFC5583F, 0xFFF0B44A },
        { &palette::operatorColours[3], 0xFF9B5CFF, 0xFF9D95C2, 0xFF84639A, 0xFFB9844F },
        { &palette::keyBlack, 0xFF130F29, 0xFF25282D, 0xFF2C2924, 0xFF1E1E1E },
        { &palette::logoTop, 0xFFFFB627, 0xFFD1AA6C, 0xFFE0A030, 0xFFF0B44A },
        { &palette::titleBottom, 0xFF9A8CFF, 0xFF7D838D, 0xFF1E1C19, 0xFF8A857C },
    };

    for (int style = 0; style < numColourStyles; ++style)
    {
        setColourStyle (style);
        for (const auto& spot : spots)
        {
            // Columns are in style index order: neon, studio, paper, mono.
            const juce::uint32 expected[] { spot.neon, spot.studio, spot.paper, spot.mono };
            EXPECT_EQ (spot.colour->getARGB(), expected[style]) << "style " << style;
        }
    }
}

TEST (Palette, AllTwentySevenColoursAreOpaqueInEveryStyle)
{
    // Fixes the count, so a colour added to the list without being covered here fails the test.
    ASSERT_EQ (palette::all().size(), 27u);
    for (int style = 0; style < numColourStyles; ++style)
    {
        setColourStyle (style);
        for (auto* colour : palette::all())
            EXPECT_TRUE (colour->isOpaque()) << "style " << style << " colour " << colour->toDisplayString (true);
    }
}

TEST (StyleColours, OperatorColourClampsToAToD)
{
    setColourStyle (0);
    // Out-of-range operators clamp: -5 and -1 give 0, while 4 and 9 give 3.
    const std::pair<int, int> cases[] { { -5, 0 }, { -1, 0 }, { 0, 0 }, { 2, 2 }, { 3, 3 }, { 4, 3 }, { 9, 3 } };
    for (auto [op, expected] : cases)
        EXPECT_EQ (operatorColour (op), palette::operatorColours[expected]) << op;
}

TEST (StyleColours, ModSourceColoursFollowTheStyle)
{
    const juce::Colour macroBase (0xFFFF9F1C);
    for (int style = 0; style < numColourStyles; ++style)
    {
        setColourStyle (style);
        // Sources -1, 0 and 13 to 17 all fall back to the style-adjusted macro base colour, in
        // every style.
        for (int source : { -1, 0, 13, 14, 15, 16, 17 })
            EXPECT_EQ (modSourceColour (source), styleAdjustedColour (macroBase)) << style << " / " << source;
        EXPECT_EQ (modSourceColour (4), styleAdjustedColour (juce::Colour (0xFF2DE2E6)));
    }

    setColourStyle (paperStyle);
    EXPECT_EQ (modSourceColour (8), palette::text);
    setColourStyle (neonStyle);
    // Source 8 takes palette text in paper but a fixed colour in neon, so it does not simply
    // follow the style adjustment.
    EXPECT_EQ (modSourceColour (8), juce::Colour (0xFFF0F0F0));
    EXPECT_EQ (modSourceColour (1), juce::Colour (0xFFFF8A3D));
}

TEST (StyleColours, MonoTurnsEveryColourIntoAnOpaqueAmber)
{
    setColourStyle (monoStyle);
    std::vector<juce::Colour> inputs { juce::Colours::transparentBlack, juce::Colour (0x40FF0000),
                                       juce::Colours::white, juce::Colours::blue };
    for (int source = 0; source <= 16; ++source)
        inputs.push_back (modSourceColour (source));

    for (auto c : inputs)
    {
        const auto adjusted = styleAdjustedColour (c);
        EXPECT_TRUE (adjusted.isOpaque()) << c.toDisplayString (true);
        // Every input, including transparent and half-alpha ones, must come out opaque with a hue
        // of 0.1 within 0.01.
        EXPECT_NEAR (adjusted.getHue(), 0.1f, 0.01f) << c.toDisplayString (true);
    }
    for (int source = 0; source <= 16; ++source)
    {
        EXPECT_TRUE (modSourceColour (source).isOpaque());
        EXPECT_NEAR (modSourceColour (source).getHue(), 0.1f, 0.01f) << source;
    }
}

TEST (StyleColours, StudioAndPaperMuteAndDarkenKeepingHueAndAlpha)
{
    const juce::Colour pink (0x80FF3EA5);
    setColourStyle (neonStyle);
    EXPECT_EQ (styleAdjustedColour (pink), pink);

    // Studio scales saturation by 0.45 and brightness by 0.85, and paper by 0.75 and 0.72. Both
    // keep hue and the 0x80 alpha, while neon returns the colour unchanged.
    for (auto [style, saturation, brightness] : { std::tuple { studioStyle, 0.45f, 0.85f }, std::tuple { paperStyle, 0.75f, 0.72f } })
    {
        setColourStyle (style);
        const auto c = styleAdjustedColour (pink);
        EXPECT_NEAR (c.getHue(), pink.getHue(), 0.01f);
        EXPECT_NEAR (c.getSaturation(), pink.getSaturation() * saturation, 0.01f);
        EXPECT_NEAR (c.getBrightness(), pink.getBrightness() * brightness, 0.01f);
        EXPECT_EQ (c.getAlpha(), pink.getAlpha());
    }
}

TEST (EditorFont, DefaultSansSerifAtTheHeightAndStyle)
{
    const auto bold = makeFont (13.0f, juce::Font::bold);
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (bold.getHeight(), 13.0f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (makeFont (9.0f, juce::Font::plain).isBold());
}
}
