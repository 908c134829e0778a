/*
 * Runs a real OstraEditor on a real processor with no window, calling its timer, key handler and
 * button callbacks by hand. The tests check the fixed 1280 × 840 canvas scaled to the window, the
 * page tabs, the arpeggiator pop-over and its click catcher, the key shortcuts, keyboard focus,
 * the bank and name in the top bar, the level readout, rebuilds on a colour style change and the
 * knob registry. Clicks are delivered by hit-testing the canvas and calling the target's mouseDown
 * directly. Every fixture writes colour style 0 before building the editor, so a style saved by
 * one test does not carry into the next.
 */
#include "support/UiTestKit.h"
#include "ui/ArpPanel.h"
#include "ui/BankLabel.h"
#include "ui/Content.h"
#include "ui/LevelReadout.h"
#include "ui/ModKnob.h"
#include "ui/OstraEditor.h"
#include "ui/Palette.h"
#include "ui/SettingsFile.h"
#include "ui/TopBar.h"

#include "presets/FactoryPreset.h"
#include "presets/PackStore.h"

#include <gtest/gtest.h>
#include <set>

using namespace ostra;
using namespace ostra::ui;

namespace
{
// A real editor on a real processor, with no window: the timer is driven by hand.
struct EditorFixture : ::testing::Test
{
    // The processor is made at construction, before SetUp builds the editor on it. The editor is
    // declared after it, so it is destroyed first.
    std::unique_ptr<OstraProcessor> processor = uitest::makeProcessor();
    std::unique_ptr<OstraEditor> editor;

    void SetUp() override
    {
        writeColourStyleSetting (0);
        editor = std::make_unique<OstraEditor> (*processor);
    }

    TopBar& bar() { return *editor->topBar; }

    // The component a click at this canvas point would reach.
    juce::Component* componentAt (juce::Point<int> canvasPoint)
    {
        // Hit-testing happens on the unscaled canvas, so points are in 1280 × 840 canvas units
        // whatever the window size.
        return editor->canvas->getComponentAt (canvasPoint);
    }

    void clickAt (juce::Point<int> canvasPoint)
    {
        auto* target = componentAt (canvasPoint);
        ASSERT_NE (target, nullptr);
        // The point is converted into the target's own coordinates and only a mouse-down is sent;
        // no mouse-up follows.
        const auto local = target->getLocalPoint (editor->canvas.get(), canvasPoint).toFloat();
        target->mouseDown (uitest::mouseEvent (*target, local, juce::ModifierKeys::leftButtonModifier, local));
    }

    // This walks the whole component tree under the editor rather than reading the registry, so
    // the two can be compared.
    std::vector<ModKnob*> knobsInTree()
    {
        std::vector<ModKnob*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* knob = dynamic_cast<ModKnob*> (&c))
                found.push_back (knob);
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*editor);
        return found;
    }
};

TEST_F (EditorFixture, OpensAtNineTenthsOfTheCanvasAndScalesWithTheWindow)
{
    EXPECT_EQ (editor->getWidth(), 1152);
    EXPECT_EQ (editor->getHeight(), 756);
    EXPECT_FLOAT_EQ (editor->canvasScale(), 0.9f);
    EXPECT_EQ (editor->canvas->getBounds(), juce::Rectangle<int> (0, 0, 1280, 840));

    editor->setSize (768, 504);
    EXPECT_FLOAT_EQ (editor->canvasScale(), 0.6f);
    editor->setSize (2048, 1344);
    EXPECT_FLOAT_EQ (editor->canvasScale(), 1.6f);
    // The canvas stays 1280 x 840 units; only its transform changes.
    EXPECT_EQ (editor->canvas->getBounds(), juce::Rectangle<int> (0, 0, 1280, 840));

    // A host's odd request is held to the limits and the aspect ratio.
    for (auto request : { juce::Rectangle<int> (0, 0, 1000, 900), juce::Rectangle<int> (0, 0, 300, 200),
                          juce::Rectangle<int> (0, 0, 4000, 1000) })
    {
        // Each odd request must come back at the canvas aspect ratio, within 0.01, with a width
        // from 768 to 2048, which means a scale from 0.6 to 1.6.
        editor->setBoundsConstrained (request);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1280.0 / 840.0, 0.01) << request.toString();
        EXPECT_GE (editor->getWidth(), 768);
        EXPECT_LE (editor->getWidth(), 2048);
        EXPECT_FLOAT_EQ (editor->canvasScale(), (float) editor->getWidth() / 1280.0f);
    }
}

TEST_F (EditorFixture, BuildingBeforeTheWindowHasASizeLeavesTheCanvasUnscaled)
{
    // The interface is rebuilt while the editor is 0 wide: no singular transform.
    editor->setSize (0, 0);
    // At a size of 0 × 0 the reported scale stays at 0.9 rather than dropping to 0.
    EXPECT_FLOAT_EQ (editor->canvasScale(), 0.9f);
    editor->destroyInterface();
    editor->buildInterface();
    // The canvas rebuilt at zero size gets the identity transform, not a scale of zero.
    EXPECT_TRUE (editor->canvas->getTransform().isIdentity());
    editor->setSize (1152, 756);
    EXPECT_FLOAT_EQ (editor->canvasScale(), 0.9f);
}

TEST_F (EditorFixture, TabsSwitchPagesAndOnlyTheShownTabIsLit)
{
    EXPECT_EQ (editor->currentPage, 0);
    for (int page : { 2, 1, 0 })
    {
        // The tab's onClick is called directly. Tabs are indexed like pages: 0 is SYNTH, 1 is MOD
        // and 2 is FX.
        bar().tabs[(size_t) page].onClick();
        EXPECT_EQ (editor->currentPage, page);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (editor->pages[i]->isVisible(), i == page);
            EXPECT_EQ (bar().tabs[(size_t) i].getToggleState(), i == page);
            // The shown tab's text is accent and the others are textDim.
            EXPECT_EQ (bar().tabs[(size_t) i].findColour (juce::TextButton::textColourOffId),
                       i == page ? palette::accent : palette::textDim);
        }
    }
    EXPECT_EQ (bar().tabs[0].getButtonText(), "SYNTH");
    EXPECT_EQ (bar().tabs[1].getButtonText(), "MOD");
    EXPECT_EQ (bar().tabs[2].getButtonText(), "FX");

    // A page index out of range hides every page and shows none.
    editor->showPage (7);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (editor->pages[i]->isVisible());
}

TEST_F (EditorFixture, ArpArrowOpensThePopOverAndAClickBesideItOrEscapeClosesIt)
{
    EXPECT_FALSE (editor->isArpPanelVisible());
    EXPECT_FALSE (editor->clickAway->isVisible());

    bar().arpDropButton.onClick();
    EXPECT_TRUE (editor->isArpPanelVisible());
    EXPECT_TRUE (editor->clickAway->isVisible());
    EXPECT_TRUE (bar().arpDropButton.open);

    // Inside the pop-over a click reaches its own controls, not the catcher.
    const auto inside = editor->arpPanel->getBounds().getCentre();
    // A hit at the pop-over's centre lands on the panel itself or on one of its children, never on
    // clickAway.
    EXPECT_TRUE (editor->arpPanel->isParentOf (componentAt (inside)) || componentAt (inside) == editor->arpPanel.get());
    bar().arpDropButton.onClick();
    EXPECT_FALSE (editor->isArpPanelVisible());

    // Beside it (over a page, over the keyboard) the catcher takes the click and
    // nothing under it sees it.
    for (auto beside : { juce::Point<int> (100, 300), juce::Point<int> (1200, 700), juce::Point<int> (640, 810) })
    {
        // Each point beside the pop-over lies on a page, on the right edge or near the keyboard at
        // the bottom. At each one the pop-over is reopened and clickAway must be the topmost
        // component. A click there closes the pop-over, hides the catcher and clears the arrow's
        // open state.
        bar().arpDropButton.onClick();
        ASSERT_TRUE (editor->isArpPanelVisible());
        EXPECT_EQ (componentAt (beside), editor->clickAway.get()) << beside.toString();
        clickAt (beside);
        EXPECT_FALSE (editor->isArpPanelVisible()) << beside.toString();
        EXPECT_FALSE (editor->clickAway->isVisible());
        EXPECT_FALSE (bar().arpDropButton.open);
    }

    // The arrow toggles; Escape and CLOSE close.
    bar().arpDropButton.onClick();
    // A second click on the arrow closes what the first one opened.
    bar().arpDropButton.onClick();
    EXPECT_FALSE (editor->isArpPanelVisible());
    bar().arpDropButton.onClick();
    // Escape counts as consumed while the pop-over is open.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor->isArpPanelVisible());
    bar().arpDropButton.onClick();
    editor->arpPanel->closeButton->onClick();
    EXPECT_FALSE (editor->isArpPanelVisible());
}

TEST_F (EditorFixture, KeysTable)
{
    using KP = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    struct Case
    {
        int key;
        int mods;
        bool popOverOpen;
        bool consumed;
        int step; // the preset it steps to from the first: +1, -1 or none
    };
    // Plain arrow keys step through presets, right and down forward, left and up back, even with
    // the pop-over open. Any modifier leaves an arrow unconsumed. Escape is consumed only with the
    // pop-over open and no modifier. A letter, space and return are never consumed.
    const Case cases[] {
        { KP::rightKey, 0, false, true, 1 },   { KP::downKey, 0, false, true, 1 },     { KP::leftKey, 0, false, true, -1 },
        { KP::upKey, 0, false, true, -1 },     { KP::upKey, 0, true, true, -1 },       { KP::rightKey, shift, false, false, 0 },
        { KP::upKey, ctrl, false, false, 0 },  { KP::leftKey, alt, false, false, 0 },  { KP::downKey, shift | alt, false, false, 0 },
        { KP::escapeKey, 0, false, false, 0 }, { KP::escapeKey, 0, true, true, 0 },    { KP::escapeKey, shift, true, false, 0 },
        { 'a', 0, false, false, 0 },           { KP::spaceKey, 0, false, false, 0 },   { KP::returnKey, 0, true, false, 0 },
    };

    const auto& bank = getFactoryBank();
    for (const auto& c : cases)
    {
        // Each case starts from factory preset 0, so the step can be checked by the preset's name.
        processor->applyFactoryPreset (0);
        editor->setArpPanelVisible (c.popOverOpen);
        EXPECT_EQ (editor->keyPressed (KP (c.key, juce::ModifierKeys (c.mods), 0)), c.consumed)
            << "key " << c.key << " mods " << c.mods << " pop-over " << c.popOverOpen;
        // From preset 0, a step of −1 wraps to the bank's last preset, and a step of 0 expects
        // preset 0 unchanged.
        const size_t expected = c.step == 0 ? 0 : c.step > 0 ? 1 : bank.size() - 1;
        EXPECT_EQ (processor->getPresetName(), bank[expected].name) << "key " << c.key << " mods " << c.mods;
    }
}

TEST_F (EditorFixture, NothingBelowTheCanvasTakesTheKeyboardFocus)
{
    // Key handling sits on the editor itself. Every descendant of the canvas must neither want
    // focus nor take it on a click.
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
    int checked = 0;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            EXPECT_FALSE (child->getWantsKeyboardFocus()) << child->getName() << " " << typeid (*child).name();
            EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus()) << typeid (*child).name();
            ++checked;
            walk (*child);
        }
    };
    walk (*editor->canvas);
    EXPECT_GT (checked, 200); // the keyboard, the boxes, every knob's dial
}

//==============================================================================
TEST_F (EditorFixture, TimerShowsTheBankThePresetNameAndFollowsChanges)
{
    editor->timerCallback();
    EXPECT_EQ (bar().bankLabel.getText(), "FACTORY");
    EXPECT_EQ (bar().nameButton.getButtonText(), "Init");

    // The name button shows the processor's current name after the next tick.
    processor->setPresetName ("Night Drive");
    editor->timerCallback();
    EXPECT_EQ (bar().nameButton.getButtonText(), "Night Drive");

    // A saved user preset selects the user bank on load.
    ASSERT_TRUE (processor->savePresetFile ("Glass Keys"));
    juce::File saved;
    // Documents is searched recursively and the last match is kept, whatever subfolder the preset
    // was saved under.
    for (const auto& f : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .findChildFiles (juce::File::findFiles, true, "Glass Keys.*"))
        saved = f;
    ASSERT_TRUE (processor->loadPresetFile (saved));
    editor->timerCallback();
    EXPECT_EQ (bar().bankLabel.getText(), "USER");
    EXPECT_EQ (bar().nameButton.getButtonText(), "Glass Keys");

    // A pack installed under the private home, then one of its presets loaded.
    juce::File made;
    // An empty string is expected from both the export and the install.
    ASSERT_EQ (exportPresetPack ("Retro", "Tester", "Old sounds", made), "");
    juce::String summary;
    ASSERT_EQ (processor->getPatch().packs.installPack (made, &summary), "");
    ASSERT_TRUE (processor->loadPackPreset (0, 0));
    editor->timerCallback();
    // The label is the bank name in capitals, two spaces and PACK: Retro becomes "RETRO  PACK".
    EXPECT_EQ (bar().bankLabel.getText(), "RETRO  PACK");
    EXPECT_EQ (bankLabelText (*processor), processor->getBankName().toUpperCase() + "  PACK");

    // The pack goes away and a rescan forgets it: the selection names no pack now, and
    // the label says what getBankName says, with no suffix.
    for (const auto& pack : processor->getPatch().packs)
        pack.file.deleteFile();
    // Once the files are deleted, the rescan drops the pack. The bank then falls back to Factory
    // and the label loses the suffix.
    processor->getPatch().packs.rescan();
    editor->timerCallback();
    EXPECT_EQ (processor->getBankName(), "Factory");
    EXPECT_EQ (bar().bankLabel.getText(), "FACTORY");
}

TEST_F (EditorFixture, TimerRefreshesOnlyKnobsOfTheShownPage)
{
    auto findKnob = [this] (const juce::String& id) -> ModKnob*
    {
        for (auto* knob : editor->registry.knobs)
            if (knob->paramId == id)
                return knob;
        return nullptr;
    };
    auto* driveAmount = findKnob ("drv_amt");
    ASSERT_NE (driveAmount, nullptr);

    // The mod slots are emptied and only slot 0 is routed to drv_amt, so exactly one route exists.
    uitest::clearSlots (*processor);
    processor->setModSlot (0, 4, modDestinationIndex ("drv_amt"), 0.5f);

    editor->showPage (1);
    editor->timerCallback();
    // drv_amt lives on page 2. While page 1 is shown, the timer leaves the knob's routes
    // untouched.
    EXPECT_TRUE (driveAmount->routes.isEmpty()) << "the Fx page is hidden";

    editor->showPage (2);
    editor->timerCallback();
    // routes holds {0}, which matches slot 0, the only slot routed so far.
    EXPECT_EQ (driveAmount->routes, juce::Array<int> { 0 });

    processor->setModSlot (1, 4, modDestinationIndex ("drv_amt"), 0.25f);
    editor->showPage (0);
    editor->timerCallback();
    EXPECT_EQ (driveAmount->routes, juce::Array<int> { 0 }) << "hidden again: keeps its last picture";
}

TEST_F (EditorFixture, ReadoutFollowsTheEnginesPublishedLevelAndVoices)
{
    // Published values in, what the readout holds after the tick: a level change
    // below 0.001 is not worth a repaint, a voice change alone is.
    const struct { float level; int voices; float shownLevel; int shownVoices; } ticks[] {
        { 0.0f, 0, 0.0f, 0 },          { 1.0f, 3, 1.0f, 3 },          { 1.0009f, 3, 1.0f, 3 },
        { 1.0009f, 4, 1.0009f, 4 },    { 1.0025f, 4, 1.0025f, 4 },    { 0.0f, 4, 0.0f, 4 },
    };
    // Each tick publishes a level and a voice count, then runs the timer. The change from 1.0 to
    // 1.0009 is under 0.001 and is ignored until the voice count moves to 4, which takes the new
    // level along with it. The change from 1.0009 to 1.0025 is 0.0016, so it is shown.
    for (const auto& t : ticks)
    {
        processor->getRenderPath().peakLevel.store (t.level);
        processor->getRenderPath().engine.activeVoiceCount.store (t.voices);
        editor->timerCallback();
        EXPECT_EQ (editor->shownLevel, t.shownLevel) << t.level << " " << t.voices;
        EXPECT_EQ (editor->shownVoices, t.shownVoices) << t.level << " " << t.voices;
    }

    // 0 dB fills 60/63 of the meter in the near-full-scale colour; silence leaves it empty.
    const struct { float level, fraction; bool hot; } cases[] {
        { 0.0f, 0.0f, false }, { 1.0f, 60.0f / 63.0f, true }, { 0.5f, (60.0f - 6.0206f) / 63.0f, false },
        { 1.0e-5f, 0.0f, false }, { 2.0f, 1.0f, true }, { -1.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        // The cases fit a 63 dB span from −60 dB to +3 dB. At 0.5 (−6.02 dB) the fraction is (60 −
        // 6.02) / 63, about 0.857. At 2.0 (+6 dB) it clamps to 1. At 1e-5 (−100 dB), at 0 and at
        // −1 it is 0. Of the cases, only levels 1.0 and 2.0 count as near full scale.
        EXPECT_NEAR (meterFraction (c.level), c.fraction, 1.0e-4f) << c.level;
        EXPECT_EQ (meterNearFullScale (c.level), c.hot) << c.level;
    }

    // The picture: at 0 dB the bar runs 60/63 of the way in accent2.
    editor->shownLevel = 1.0f;
    const auto image = uitest::paintToImage (*editor->canvas);
    // barEnd = 1198 + 62 × 60 / 63, truncated: 1198 + 59 = 1257. Columns 1200 to 1254 on rows 22
    // to 25 must be at least 90% accent2. The single column at 1258 must hold none.
    const int barEnd = 1198 + (int) (62.0f * 60.0f / 63.0f);
    EXPECT_GT (uitest::countNear (image, { 1200, 22, barEnd - 1202, 4 }, palette::accent2), (barEnd - 1202) * 4 * 9 / 10);
    EXPECT_EQ (uitest::countNear (image, { barEnd + 1, 22, 1258 - barEnd, 4 }, palette::accent2), 0);
}

TEST_F (EditorFixture, StyleChangeRebuildsInTheNewPaletteAndKeepsPageAndPopOver)
{
    editor->showPage (1);
    editor->setArpPanelVisible (true);
    const auto* oldCanvas = editor->canvas.get();

    // Index 2 is the Paper style. The choice is saved, the palette switches and a new canvas is
    // built, while page 1 and the open pop-over are kept.
    editor->changeColourStyle (2);

    EXPECT_EQ (readColourStyleSetting(), 2);
    EXPECT_EQ (colourStyle, paperStyle);
    EXPECT_EQ (palette::background, juce::Colour (0xFFE6DFD0));
    EXPECT_EQ (editor->lookAndFeel.findColour (juce::ComboBox::backgroundColourId), palette::field);
    EXPECT_NE (editor->canvas.get(), oldCanvas);
    EXPECT_EQ (editor->currentPage, 1);
    EXPECT_TRUE (editor->pages[1]->isVisible());
    EXPECT_TRUE (editor->isArpPanelVisible());
    EXPECT_EQ (bar().styleBox.getSelectedItemIndex(), 2);

    // Every knob the registry names is a knob of the new interface (compared as
    // pointers, never followed), and the timer runs over all of them.
    const auto live = knobsInTree();
    const std::set<ModKnob*> liveSet (live.begin(), live.end());
    for (auto* knob : editor->registry.knobs)
        EXPECT_TRUE (liveSet.count (knob) == 1);
    EXPECT_EQ ((size_t) editor->registry.knobs.size() + 1, live.size()); // all but the master knob
    // The timer then walks every registered knob of the rebuilt interface.
    editor->timerCallback();

    // Stock parts of the rebuilt tree took the new palette too.
    EXPECT_EQ (bar().styleBox.findColour (juce::ComboBox::backgroundColourId), palette::field);

    // The picture shows it: between the header and the page lies Paper's background.
    const auto image = uitest::paintToImage (*editor->canvas);
    // 0xFFE6DFD0 is the value palette::background took for Paper above.
    EXPECT_EQ (image.getPixelAt (200, 60), juce::Colour (0xFFE6DFD0));
}

TEST_F (EditorFixture, StyleSelectorChangesTheStyleAfterItsOwnCallReturnsAndNotAfterTheEditorIsGone)
{
    // The synchronous selection does not rebuild at once: the style stays the one built in SetUp
    // until the message loop runs. After that it is mono, and setting 3 is saved.
    bar().styleBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (colourStyle, neonStyle) << "the rebuild waits for the box's own call to return";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (colourStyle, monoStyle);
    EXPECT_EQ (readColourStyleSetting(), 3);

    // This time a change is queued and the editor is destroyed before the loop runs. Both the
    // style and the saved setting stay at mono and 3.
    bar().styleBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (colourStyle, monoStyle) << "nothing happens once the window has closed";
    EXPECT_EQ (readColourStyleSetting(), 3);
}

TEST_F (EditorFixture, RegistryHoldsTheKnobsAndRefreshersOfEveryPage)
{
    // Synth 113 knobs, Fx 29 and the pop-over's 4; refreshers: the Synth page's 20,
    // delay sync, amount colours, step lane.
    EXPECT_EQ (editor->registry.knobs.size(), 146);
    EXPECT_EQ (editor->registry.refreshers.size(), 23);
    // Teardown empties both lists. With no interface, the timer, the pop-over request and Escape
    // do nothing. The page request is still remembered, and page 2 shows once the interface is
    // rebuilt.
    editor->destroyInterface();
    EXPECT_EQ (editor->registry.knobs.size(), 0);
    EXPECT_EQ (editor->registry.refreshers.size(), 0);
    editor->timerCallback(); // no interface: nothing to do, nothing to crash on
    editor->showPage (2);
    editor->setArpPanelVisible (true);
    EXPECT_FALSE (editor->isArpPanelVisible());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    editor->buildInterface();
    EXPECT_TRUE (editor->pages[2]->isVisible());
}

TEST_F (EditorFixture, ProcessorMakesThisEditor)
{
    // The fixture's editor is dropped first, so the only editor left is the one the processor
    // makes.
    editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> made (processor->createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<OstraEditor*> (made.get()), nullptr);
    // The processor is told about the deletion before the pointer deletes its editor.
    processor->editorBeingDeleted (made.get());
}
}
