/*
 * Builds the editor-window shots and the helpers they share: a patch made lively with routes,
 * effects and a held chord, a generated wavetable sample, and a hand-drawn LFO stroke. In main,
 * each EditorShot's setUp runs on a fresh processor after prepareLivelyPatch, so a shot adds only
 * what differs from that patch and picks the page to show. The helpers set parameters through the
 * host path in plain units.
 */
#include "Shots.h"

#include "support/UiTestKit.h"
#include "ui/ArpPanel.h"
#include "ui/LfoEditor.h"
#include "ui/SynthPage.h"
#include "ui/TopBar.h"

#include <cmath>

using namespace ostra;

namespace shots
{
namespace
{
    // Converts a value in the parameter's own units to 0..1 before setting it; an unknown id
    // yields no parameter and nothing changes.
    void setPlain (OstraProcessor& p, const juce::String& id, float value)
    {
        if (auto* param = p.getParameterState().getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    void renderWithChord (OstraProcessor& p, int blocks)
    {
        juce::MidiBuffer midi;
        // Keys 57, 60, 64 and 69 form an A minor chord in MIDI note numbers, at velocity 100 on
        // channel 1, all at sample 0.
        for (int key : { 57, 60, 64, 69 })
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            // A fresh silent stereo buffer of 512 frames per block; 24 blocks render 12288 frames.
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            p.processBlock (buffer, midi);
            // Clearing after the first block keeps the four note-ons from repeating; no note-off
            // is ever sent, so the chord is held through every later block.
            midi.clear();
        }
    }
}

juce::File writeImportedSample()
{
    // 16 frames of 2048 samples, 32768 in all; within a frame x runs once over 0..2π, so every
    // frame is one cycle of the fundamental.
    constexpr int frames = 16, frameSize = 2048;
    std::vector<float> samples ((size_t) (frames * frameSize));
    for (int f = 0; f < frames; ++f)
    {
        // t runs from 0 at frame 0 to 1 at frame 15, fading the third harmonic out while the
        // seventh and twelfth fade in.
        const float t = (float) f / (float) (frames - 1);
        for (int i = 0; i < frameSize; ++i)
        {
            const float x = juce::MathConstants<float>::twoPi * (float) i / (float) frameSize;
            // Peaks stay below 1: at t = 0 the bound is 0.5 × (1 + 0.5) = 0.75, and at t = 1 it is
            // 0.5 × (1 + 0.45 + 0.3) = 0.875.
            samples[(size_t) (f * frameSize + i)] = 0.5f * (std::sin (x) + 0.5f * (1.0f - t) * std::sin (3.0f * x)
                                                            + 0.45f * t * std::sin (7.0f * x) + 0.3f * t * t * std::sin (12.0f * x));
        }
    }
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Glass Morph.wav");
    uitest::writeWav (file, samples);
    return file;
}

void drawCustomShape (juce::Component& lfoEditor)
{
    // The editor must already have its bounds, since the stroke is scaled to its current width and
    // height.
    const int w = lfoEditor.getWidth(), h = lfoEditor.getHeight();
    // Maps u in 0..1 to a point inset 6 px left and right, with v = sin(4πu) × (1 − 0.8u): two
    // periods whose swing shrinks from 1 to 0.2; at u = 0.125, v is 0.9, drawn 0.9 × (h − 16) / 2
    // above the middle.
    auto at = [&] (float u)
    {
        const float v = std::sin (juce::MathConstants<float>::twoPi * 2.0f * u) * (1.0f - 0.8f * u);
        return juce::Point<float> (6.0f + u * (float) (w - 12), (float) h / 2.0f - v * (float) (h - 16) / 2.0f);
    };
    const auto start = at (0.0f);
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The press uses the left button; every drag and the release also carry the stroke's start
    // point.
    lfoEditor.mouseDown (uitest::mouseEvent (lfoEditor, start, mods, start));
    // A quick hand: some points are skipped between events and filled in on a line.
    for (int step = 1; step <= 20; ++step)
        lfoEditor.mouseDrag (uitest::mouseEvent (lfoEditor, at ((float) step / 20.0f), mods, start, true));
    // The release has no modifiers and comes at u = 1, ending the stroke at the right edge.
    lfoEditor.mouseUp (uitest::mouseEvent (lfoEditor, at (1.0f), juce::ModifierKeys(), start, true));
}

void prepareLivelyPatch (OstraProcessor& p)
{
    // Factory preset 13 is the base; its sixteen slots are then zeroed so that only the five
    // routes below show on the Mod page.
    p.applyFactoryPreset (13);
    for (int slot = 0; slot < 16; ++slot)
        p.setModSlot (slot, 0, 0, 0.0f);
    p.setModSlot (0, 4, modDestinationIndex ("flt_cutoff"), 0.45f);   // LFO 1
    p.setModSlot (1, 1, modDestinationIndex ("opB_level"), -0.3f);    // Env 2
    p.setModSlot (2, 13, modDestinationIndex ("dly_mix"), 0.6f);      // Macro 1
    p.setModSlot (3, 8, modDestinationIndex ("rev_mix"), 0.25f);      // Velocity
    p.setModSlot (4, 5, modDestinationIndex ("cho_depth"), -0.7f);    // LFO 2

    // Each switch gets plain 1.0, turning all five effects on for the Fx page.
    for (auto id : { "drv_on", "cho_on", "dly_on", "rev_on", "cmp_on" })
        setPlain (p, id, 1.0f);
    setPlain (p, "drv_amt", 0.25f);
    // Twelve steps in plain units; the arp shot relies on this for its twelve-step pattern.
    setPlain (p, "arp_length", 12.0f);

    // 24 blocks of the held chord let the engine publish meter, voice and modulated values before
    // any editor is built.
    renderWithChord (p, 24);
}

std::vector<EditorShot> editorShots()
{
    std::vector<EditorShot> list;
    list.push_back ({ "editor-synth", "The Synth page: a chord playing, LFO 1 on the cutoff",
                      [] (OstraProcessor&, ui::OstraEditor& e) { e.showPage (0); } });
    list.push_back ({ "editor-synth-drawn",
                      "The Synth page: a sample imported into operator B, LFO 2 drawn by hand, a macro renamed",
                      [] (OstraProcessor& p, ui::OstraEditor& e)
                      {
                          e.showPage (0);
                          // The first page is taken as the SynthPage to reach its import, LFO tab
                          // and macro calls.
                          auto& page = *dynamic_cast<ostra::ui::SynthPage*> (e.pages[0]);
                          // Operator index 1 is operator B, matching the opB_pos position set
                          // next.
                          page.loadWavetableForOperator (1, writeImportedSample());
                          setPlain (p, "opB_pos", 0.6f);
                          // Tab 1 shows LFO 2, whose editor then receives the stroke.
                          page.selectLfoTab (1);
                          drawCustomShape (*page.lfoEditors[1]);
                          setPlain (p, "lfo2_smooth", 0.25f);
                          page.renameMacro (2, "wobble");
                          // Four more blocks let the engine publish values for the new sample and
                          // LFO shape.
                          renderWithChord (p, 4);
                      } });
    list.push_back ({ "editor-mod", "The Mod page: five routes", [] (OstraProcessor&, ui::OstraEditor& e) { e.showPage (1); } });
    list.push_back ({ "editor-fx", "The Fx page: drive, chorus, delay (synced), reverb and compressor on",
                      [] (OstraProcessor&, ui::OstraEditor& e) { e.showPage (2); } });
    list.push_back ({ "editor-arp", "The arp pop-over over the Fx page: a scattered pattern of twelve steps, step 5 playing",
                      [] (OstraProcessor& p, ui::OstraEditor& e)
                      {
                          e.showPage (2);
                          setPlain (p, "arp_on", 1.0f);
                          // Sixteen step values are stored, but the arp length of twelve from
                          // prepareLivelyPatch plays only the first twelve; they go straight into
                          // the patch's atomics, not through parameters.
                          const int pattern[16] { 2, 1, 0, 1, 2, 1, 1, 0, 2, 0, 1, 2, 2, 1, 0, 1 };
                          for (int i = 0; i < 16; ++i)
                              p.getPatch().arpSteps[i].store (pattern[i]);
                          // Storing the arpeggiator's current step puts the playing marker on step
                          // 5 without rendering audio.
                          p.getRenderPath().arpeggiator.currentStep.store (5);
                          e.setArpPanelVisible (true);
                      } });
    return list;
}
}
