#include "Shots.h"
#include "support/PrivateHome.h"
#include "support/UiTestKit.h"

#include "ui/EditorFont.h"
#include "ui/HoveredSource.h"
#include "ui/OstraLook.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"

#include <cstdio>

using namespace ostra;

// Paints every shot in every colour style into PNG files, at twice the size so
// details show:
//   <folder>/<Style>/<shot>.png, one file per shot;
//   <folder>/<style>.png, all shots of a style on one sheet with their captions.
// Exits non-zero when a shot comes out blank.
namespace
{
constexpr float scale = 2.0f;

bool isBlank (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

juce::Image sheetOf (const std::vector<std::pair<juce::String, juce::Image>>& pictures, const juce::String& title)
{
    constexpr int margin = 24, captionHeight = 30, titleHeight = 48;
    int width = 0, height = titleHeight + margin;
    for (const auto& [caption, image] : pictures)
    {
        width = juce::jmax (width, image.getWidth());
        height += captionHeight + image.getHeight() + margin;
    }

    juce::Image sheet (juce::Image::ARGB, width + 2 * margin, height, true);
    juce::Graphics g (sheet);
    g.fillAll (ostra::ui::palette::background);
    g.setColour (ostra::ui::palette::text);
    g.setFont (ostra::ui::makeFont (26.0f, juce::Font::bold));
    g.drawText (title, margin, margin / 2, width, titleHeight, juce::Justification::centredLeft);

    int y = titleHeight + margin;
    g.setFont (ostra::ui::makeFont (18.0f, juce::Font::plain));
    for (const auto& [caption, image] : pictures)
    {
        g.setColour (ostra::ui::palette::textDim);
        g.drawText (caption, margin, y, width, captionHeight, juce::Justification::centredLeft);
        y += captionHeight;
        g.drawImageAt (image, margin, y);
        y += image.getHeight() + margin;
    }
    return sheet;
}
}

int main (int argc, char** argv)
{
    uitest::PrivateHome home;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "build/screenshots");

    int blanks = 0, written = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        for (int style = 0; style < ostra::ui::numColourStyles; ++style)
        {
            const auto styleName = ostra::ui::colourStyleNames()[style];
            uitest::Canvas canvas (style);
            auto processor = uitest::makeProcessor();

            std::vector<std::pair<juce::String, juce::Image>> pictures;
            for (const auto& shot : shots::widgetShots())
            {
                ostra::ui::hoveredSource = 0; // a shot may hover a source for its picture
                auto component = shot.make (*processor);
                canvas.setSize (component->getWidth(), component->getHeight());
                canvas.addAndMakeVisible (*component);
                // JUCE tells no component of its look-and-feel when it is added to a
                // parent, and stock parts (a slider's text box) keep the colours they
                // were made with: tell the whole tree, as an editor does after building.
                canvas.sendLookAndFeelChange();
                const auto image = uitest::paintToImage (canvas, scale);
                canvas.removeChildComponent (component.get());

                if (isBlank (image))
                {
                    std::fprintf (stderr, "blank picture: %s in %s\n", shot.name.toRawUTF8(), styleName.toRawUTF8());
                    ++blanks;
                }
                uitest::saveImage (image, folder.getChildFile (styleName).getChildFile (shot.name + ".png"));
                pictures.emplace_back (shot.caption, image);
                ++written;
            }
            uitest::saveImage (sheetOf (pictures, "Quarn widgets, " + styleName + " style"),
                               folder.getChildFile (styleName.toLowerCase() + ".png"));

            // The whole window, as the editor opens in this style.
            ostra::ui::writeColourStyleSetting (style);
            for (const auto& shot : shots::editorShots())
            {
                ostra::ui::hoveredSource = 0;
                auto editorProcessor = uitest::makeProcessor();
                shots::prepareLivelyPatch (*editorProcessor);
                ui::OstraEditor editor (*editorProcessor);
                shot.setUp (*editorProcessor, editor);
                editor.timerCallback();
                const auto image = uitest::paintToImage (editor, 1.0f);
                if (isBlank (image))
                {
                    std::fprintf (stderr, "blank picture: %s in %s\n", shot.name.toRawUTF8(), styleName.toRawUTF8());
                    ++blanks;
                }
                uitest::saveImage (image, folder.getChildFile (styleName).getChildFile (shot.name + ".png"));
                ++written;
            }
        }
    }

    std::printf ("%d pictures in %s\n", written, folder.getFullPathName().toRawUTF8());
    return blanks == 0 ? 0 : 1;
}
