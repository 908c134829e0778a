/*
 * Builds the widget shots. Each Shot's make function writes parameters, modulation slots and the
 * engine's published display values on the processor, then places real widgets on a Strip sized to
 * fit. In main, one processor serves every widget shot of a style, so the knob shots clear the
 * slots and hoveredSource first, and a shot's settings can carry into the next. Values are set
 * before each widget's refresh call, and the Strip owns its widgets and frees them in reverse
 * order of adding.
 */
#include "Shots.h"

#include "ui/EnvView.h"
#include "ui/FilterView.h"
#include "ui/HoveredSource.h"
#include "ui/LfoEditor.h"
#include "ui/ModKnob.h"
#include "ui/OstraLook.h"
#include "ui/Palette.h"
#include "ui/SourceChip.h"
#include "ui/StyleColours.h"
#include "ui/WavetableView.h"

using namespace ostra;

namespace shots
{
namespace
{
    // A strip of widgets on a section panel, as the pages show them.
    class Strip : public juce::Component
    {
    public:
        // The panel is inset 4 px; the outline sits at 4.5 px so that its 1 px stroke falls on
        // whole pixels.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (ostra::ui::palette::background);
            g.setColour (ostra::ui::palette::sectionPanel);
            g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (4.0f), 8.0f);
            g.setColour (ostra::ui::palette::outline);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (4.5f), 8.0f, 1.0f);
        }

        // Sets the bounds, adds the widget as a visible child and keeps ownership, returning the
        // concrete type so callers can chain calls such as refresh().
        template <typename T>
        T& add (std::unique_ptr<T> c, juce::Rectangle<int> bounds)
        {
            c->setBounds (bounds);
            addAndMakeVisible (*c);
            // The reference is taken before the move, since c is empty after it.
            auto& ref = *c;
            owned.emplace_back (std::move (c));
            return ref;
        }

        std::vector<std::unique_ptr<juce::Component>> owned;

        // The loop frees the last added widget first and ends with the first.
        ~Strip() override
        {
            // Knobs go before anything they might point at.
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                it->reset();
        }
    };

    // Each of the sixteen slots gets source 0, destination 0 and amount zero, so routes left by an
    // earlier shot on the shared processor do not show.
    void clearSlots (OstraProcessor& p)
    {
        for (int slot = 0; slot < 16; ++slot)
            p.setModSlot (slot, 0, 0, 0.0f);
    }

    // Passes the value straight through as 0..1, unlike setPlain, which converts from the
    // parameter's own units; an unknown id sets nothing.
    void setNormalised (OstraProcessor& p, const juce::String& id, float value)
    {
        if (auto* param = p.getParameterState().getParameter (id))
            param->setValueNotifyingHost (value);
    }

    void setPlain (OstraProcessor& p, const juce::String& id, float value)
    {
        if (auto* param = p.getParameterState().getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    std::unique_ptr<ostra::ui::ModKnob> knob (OstraProcessor& p, const juce::String& id, const juce::String& label, juce::Colour c)
    {
        auto k = std::make_unique<ostra::ui::ModKnob> (p, id, label, c);
        return k;
    }

    // Four knobs of one section: cutoff, resonance, drive, key, as the filter shows them.
    std::unique_ptr<juce::Component> knobRow (OstraProcessor& p, bool withRoutes, bool hover, bool dropping)
    {
        using namespace ostra::ui;
        // Slots, hover and the four knob values are reset first, so each of the three knob shots
        // starts from the same state.
        clearSlots (p);
        hoveredSource = 0;
        setNormalised (p, "flt_cutoff", 0.55f);
        setNormalised (p, "flt_res", 0.3f);
        setNormalised (p, "flt_drive", 0.15f);
        setNormalised (p, "flt_key", 0.0f);
        if (withRoutes)
        {
            p.setModSlot (0, 4, modDestinationIndex ("flt_cutoff"), 0.35f);  // LFO 1
            p.setModSlot (1, 1, modDestinationIndex ("flt_cutoff"), -0.5f);  // Env 2
            p.setModSlot (2, 13, modDestinationIndex ("flt_res"), 0.4f);     // Macro 1
            // The published values differ from the knobs' own 0.55 and 0.3, so the modulated
            // position shows apart from the set one.
            p.getRenderPath().engine.displayValues[modDestinationIndex ("flt_cutoff")].store (0.72f);
            p.getRenderPath().engine.displayValues[modDestinationIndex ("flt_res")].store (0.52f);
        }
        // Hovering source 4 is the LFO 1 chip of the caption, which lights the knob it routes to.
        if (hover)
            hoveredSource = 4;

        auto strip = std::make_unique<Strip>();
        const char* ids[] { "flt_cutoff", "flt_res", "flt_drive", "flt_key" };
        const char* labels[] { "CUTOFF", "RES", "DRIVE", "KEY" };
        for (int k = 0; k < 4; ++k)
        {
            // Knobs sit 58 px apart from x = 12; the fourth ends at 244, and the width of 256 adds
            // the right margin.
            auto& made = strip->add (knob (p, ids[k], labels[k], palette::accent), { 12 + 58 * k, 12, 58, 70 });
            made.refresh();
            // A drag entering RES with description "src:4" shows the drop state; the SourceDetails
            // carry no source component and a default position.
            if (dropping && k == 1)
                made.itemDragEnter ({ "src:4", nullptr, {} });
        }
        strip->setSize (12 * 2 + 58 * 4, 94);
        return strip;
    }
}

std::vector<Shot> widgetShots()
{
    using namespace ostra::ui;
    std::vector<Shot> list;

    list.push_back ({ "knobs", "Knobs without routes", [] (OstraProcessor& p) { return knobRow (p, false, false, false); } });
    list.push_back ({ "knobs-routes", "Knobs with routes: LFO 1 and ENV 2 on cutoff, MACRO 1 on resonance",
                      [] (OstraProcessor& p) { return knobRow (p, true, false, false); } });
    list.push_back ({ "knobs-hover", "Hovering the LFO 1 chip lights its knob; a drag over RES",
                      [] (OstraProcessor& p) { return knobRow (p, true, true, true); } });

    list.push_back ({ "knobs-operator", "Operator knobs, a bipolar one (detune) and small matrix knobs", [] (OstraProcessor& p)
    {
        // After the slots are cleared, one route goes to opA_pos, whose published 0.55 differs
        // from its set 0.3.
        clearSlots (p);
        setNormalised (p, "opA_pos", 0.3f);
        // Detune and fine are given in plain units on their own ranges.
        setPlain (p, "opA_detune", 35.0f);
        setPlain (p, "opA_fine", 0.8f);
        p.setModSlot (0, 5, modDestinationIndex ("opA_pos"), 0.6f);
        p.getRenderPath().engine.displayValues[modDestinationIndex ("opA_pos")].store (0.55f);
        auto strip = std::make_unique<Strip>();
        const auto c = operatorColour (0);
        // x ends at 186 after the three 58-px knobs; the four matrix knobs then start 4 px further
        // on, 44 px apart.
        int x = 12;
        for (auto [id, label] : { std::pair { "opA_pos", "POS" }, std::pair { "opA_detune", "DETUNE" }, std::pair { "opA_fine", "FINE" } })
        {
            strip->add (knob (p, id, label, c), { x, 12, 58, 68 }).refresh();
            x += 58;
        }
        for (int k = 0; k < 4; ++k)
        {
            // The four amounts are 0, 0.2, 0.4 and 0.6 normalised; the first knob is drawn in the
            // text colour, the others in operator A's colour.
            setNormalised (p, fmAmountParamId (0, k), 0.2f * (float) k);
            strip->add (knob (p, fmAmountParamId (0, k), "", k == 0 ? palette::text : c), { x + 4 + 44 * k, 26, 40, 36 });
        }
        // 186 + 4 + 176 + 12 = 378 px wide: the last 40-px matrix knob ends at 362, plus the
        // margin.
        strip->setSize (x + 4 + 44 * 4 + 12, 92);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    list.push_back ({ "chips", "Source chips; LFO 1 active (its editor shown)", [] (OstraProcessor&)
    {
        auto strip = std::make_unique<Strip>();
        const std::pair<int, const char*> chips[] { { 1, "ENV 2" }, { 2, "ENV 3" }, { 4, "LFO 1" }, { 5, "LFO 2" },
                                                    { 8, "VELOCITY" }, { 13, "MACRO 1" } };
        int x = 12;
        for (auto [source, name] : chips)
        {
            auto chip = std::make_unique<SourceChip> (source, name);
            // Only the source-4 chip is active, matching LFO 1 in the caption.
            chip->active = source == 4;
            // Names longer than five characters get 84 px, so VELOCITY and MACRO 1 are wide; x
            // goes 12, 80, 148, 216, 284, 374 and ends at 464, giving a width of 470.
            const int w = juce::String (name).length() > 5 ? 84 : 62;
            strip->add (std::move (chip), { x, 14, w, 20 });
            x += w + 6;
        }
        strip->setSize (x + 6, 48);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    list.push_back ({ "views", "Filter views (LP 24 on, HP 12 off, Comb + resonant) and envelope views", [] (OstraProcessor& p)
    {
        auto strip = std::make_unique<Strip>();
        // 1200 in cutoff's plain units is converted to 0..1 and published as the displayed cutoff
        // shared by the three filter views.
        const float cutoff = p.getParameterState().getParameter ("flt_cutoff")->convertTo0to1 (1200.0f);
        p.getRenderPath().engine.displayValues[modDestinationIndex ("flt_cutoff")].store (cutoff);
        p.getRenderPath().engine.displayValues[modDestinationIndex ("flt_res")].store (0.55f);

        // Type and switch are set just before each view is built and refreshed, because the three
        // views read the same parameters.
        auto filter = [&] (int type, bool on, juce::Rectangle<int> bounds)
        {
            setPlain (p, "flt_type", (float) type);
            setPlain (p, "flt_on", on ? 1.0f : 0.0f);
            auto& view = strip->add (std::make_unique<FilterView> (p), bounds);
            view.refresh();
        };
        filter (1, true, { 12, 12, 156, 110 });
        filter (2, false, { 174, 12, 156, 110 });
        filter (6, true, { 336, 12, 156, 110 });

        // The amp envelope gets plain times; env 2 below gets a slow attack, zero sustain and a
        // long release, giving a different shape.
        setPlain (p, "amp_att", 0.05f);
        setPlain (p, "amp_dec", 0.8f);
        setPlain (p, "amp_sus", 0.55f);
        setPlain (p, "amp_rel", 1.5f);
        strip->add (std::make_unique<EnvView> (p, "amp_att", "amp_dec", "amp_sus", "amp_rel", palette::accent5),
                    { 498, 12, 138, 80 }).refresh();

        setPlain (p, "env2_att", 2.0f);
        setPlain (p, "env2_dec", 0.3f);
        setPlain (p, "env2_sus", 0.0f);
        setPlain (p, "env2_rel", 6.0f);
        // Placed under the amp view at y = 96; its bottom at 140 leaves 10 px within the 150-px
        // strip.
        strip->add (std::make_unique<EnvView> (p, "env2_att", "env2_dec", "env2_sus", "env2_rel", modSourceColour (1)),
                    { 498, 96, 130, 44 }).refresh();
        strip->setSize (648, 150);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    list.push_back ({ "controls", "Stock controls in the look-and-feel: LEDs, pills, a box, a button, an amount slider",
                      [] (OstraProcessor&)
    {
        auto strip = std::make_unique<Strip>();
        // Each toggle's state is set without notification; an empty text leaves only the LED.
        auto toggle = [&] (const char* text, bool on, juce::Colour tick, juce::Rectangle<int> bounds)
        {
            auto t = std::make_unique<juce::ToggleButton> (text);
            t->setToggleState (on, juce::dontSendNotification);
            t->setColour (juce::ToggleButton::tickColourId, tick);
            strip->add (std::move (t), bounds);
        };
        toggle ("", true, palette::accent, { 14, 14, 20, 18 });
        toggle ("", false, palette::accent, { 38, 14, 20, 18 });
        toggle ("SYNC", true, palette::accent3, { 66, 12, 64, 22 });
        toggle ("PING-PONG", false, palette::accent3, { 136, 12, 96, 22 });

        auto box = std::make_unique<juce::ComboBox>();
        // JUCE item ids must not be 0, so the ids start at 1; index 1 selects "LP 24".
        box->addItemList ({ "LP 12", "LP 24", "HP 12" }, 1);
        box->setSelectedItemIndex (1, juce::dontSendNotification);
        strip->add (std::move (box), { 240, 12, 106, 20 });

        strip->add (std::make_unique<juce::TextButton> ("LOAD"), { 352, 12, 60, 20 });

        auto amount = std::make_unique<juce::Slider>();
        amount->setRange (-1.0, 1.0);
        amount->setValue (-0.4);
        // bipolarProperty and a track colour from source 5 mark it as a bipolar amount, at −0.4 on
        // a −1..1 range.
        amount->getProperties().set (bipolarProperty, true);
        amount->setColour (juce::Slider::trackColourId, modSourceColour (5));
        strip->add (std::move (amount), { 14, 44, 300, 24 });
        strip->setSize (424, 80);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    list.push_back ({ "wavetable-views",
                      "Wavetable views: Classic at 17/32; Digital synced at half warp; an imported sample; Sine with the operator off",
                      [] (OstraProcessor& p)
    {
        auto strip = std::make_unique<Strip>();
        // An operator's table, warp mode and switch, and the position and warp the
        // engine publishes for it.
        const auto setOperator = [&p] (int op, int table, int warpMode, bool on, float position, float warp)
        {
            // A negative table keeps the table already on the operator; for operator 2 that is the
            // sample loaded just before.
            if (table >= 0)
                setPlain (p, operatorParamId (op, "table"), (float) table);
            setPlain (p, operatorParamId (op, "warpmode"), (float) warpMode);
            setPlain (p, operatorParamId (op, "on"), on ? 1.0f : 0.0f);
            // Position and warp are written as the engine's published values rather than as
            // parameters, and the views show those.
            p.getRenderPath().engine.displayValues[modDestinationIndex (operatorParamId (op, "pos"))].store (position);
            p.getRenderPath().engine.displayValues[modDestinationIndex (operatorParamId (op, "warp"))].store (warp);
        };
        setOperator (0, 1, 0, true, 0.5f, 0.0f);   // Classic
        setOperator (1, 9, 1, true, 0.3f, 0.5f);   // Digital, synced
        // The sample is loaded before setOperator(2, ...), so its table is in place when that
        // operator's view refreshes.
        p.loadWavetableFile (2, writeImportedSample());
        setOperator (2, -1, 5, true, 0.8f, 0.2f);  // the import, folded gently
        setOperator (3, 0, 0, false, 0.0f, 0.0f);  // Sine, switched off

        // The views go in a 2 × 2 grid, column op % 2 and row op / 2; operator 3 lands at (308,
        // 128), and the strip is 610 × 250.
        for (int op = 0; op < 4; ++op)
            strip->add (std::make_unique<WavetableView> (p, op), { 12 + 296 * (op % 2), 12 + 116 * (op / 2), 290, 110 }).refresh();
        strip->setSize (12 + 2 * 296 + 6, 12 + 2 * 116 + 6);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    list.push_back ({ "lfo-editors", "LFO editors: Sine with a quarter phase offset; S&H; Drift; a shape drawn by hand with some smoothing",
                      [] (OstraProcessor& p)
    {
        auto strip = std::make_unique<Strip>();
        // Shapes and settings are plain values; LFO 4 starts from shape 0, then gets the drawn
        // stroke, smoothed by 0.3.
        setPlain (p, "lfo1_shape", 0.0f);
        setPlain (p, "lfo1_phase", 0.25f);
        setPlain (p, "lfo2_shape", 5.0f);
        setPlain (p, "lfo3_shape", 6.0f);
        setPlain (p, "lfo4_shape", 0.0f);
        setPlain (p, "lfo4_smooth", 0.3f);
        const float phases[] { 0.1f, 0.45f, 0.7f, 0.3f };
        for (int lfo = 0; lfo < 4; ++lfo)
        {
            // Each LFO's phase is published before its editor is built, so each view shows its own
            // phase.
            p.getRenderPath().engine.lfoDisplayPhases[lfo].store (phases[lfo]);
            auto& editor = strip->add (std::make_unique<LfoEditor> (p, lfo), { 12 + 206 * (lfo % 2), 12 + 114 * (lfo / 2), 200, 108 });
            // The stroke is drawn after add because drawCustomShape reads the editor's width and
            // height, which only the bounds set there provide.
            if (lfo == 3)
                drawCustomShape (editor);
            editor.refresh();
        }
        // A 2 × 2 grid in steps of 206 × 114 gives 430 × 246 overall.
        strip->setSize (12 + 2 * 206 + 6, 12 + 2 * 114 + 6);
        return std::unique_ptr<juce::Component> (std::move (strip));
    } });

    return list;
}
}
