#include "Shots.h"

#include "support/UiTestKit.h"
#include "ui/ArpPanel.h"
#include "ui/TopBar.h"

namespace shots
{
namespace
{
    void setPlain (OstraProcessor& p, const juce::String& id, float value)
    {
        if (auto* param = p.parameters.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    void renderWithChord (OstraProcessor& p, int blocks)
    {
        juce::MidiBuffer midi;
        for (int key : { 57, 60, 64, 69 })
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            p.processBlock (buffer, midi);
            midi.clear();
        }
    }
}

void prepareLivelyPatch (OstraProcessor& p)
{
    p.applyFactoryPreset (13);
    for (int slot = 0; slot < 16; ++slot)
        p.setModSlot (slot, 0, 0, 0.0f);
    p.setModSlot (0, 4, modDestinationIndex ("flt_cutoff"), 0.45f);   // LFO 1
    p.setModSlot (1, 1, modDestinationIndex ("opB_level"), -0.3f);    // Env 2
    p.setModSlot (2, 13, modDestinationIndex ("dly_mix"), 0.6f);      // Macro 1
    p.setModSlot (3, 8, modDestinationIndex ("rev_mix"), 0.25f);      // Velocity
    p.setModSlot (4, 5, modDestinationIndex ("cho_depth"), -0.7f);    // LFO 2

    for (auto id : { "drv_on", "cho_on", "dly_on", "rev_on", "cmp_on" })
        setPlain (p, id, 1.0f);
    setPlain (p, "drv_amt", 0.25f);
    setPlain (p, "arp_length", 12.0f);

    renderWithChord (p, 24);
}

std::vector<EditorShot> editorShots()
{
    std::vector<EditorShot> list;
    list.push_back ({ "editor-synth", "The Synth page (not built yet: empty)", [] (OstraProcessor&, OstraEditor& e) { e.showPage (0); } });
    list.push_back ({ "editor-mod", "The Mod page: five routes", [] (OstraProcessor&, OstraEditor& e) { e.showPage (1); } });
    list.push_back ({ "editor-fx", "The Fx page: drive, chorus, delay (synced), reverb and compressor on",
                      [] (OstraProcessor&, OstraEditor& e) { e.showPage (2); } });
    list.push_back ({ "editor-arp", "The arp pop-over over the Fx page: a scattered pattern of twelve steps, step 5 playing",
                      [] (OstraProcessor& p, OstraEditor& e)
                      {
                          e.showPage (2);
                          setPlain (p, "arp_on", 1.0f);
                          const int pattern[16] { 2, 1, 0, 1, 2, 1, 1, 0, 2, 0, 1, 2, 2, 1, 0, 1 };
                          for (int i = 0; i < 16; ++i)
                              p.arpSteps[i].store (pattern[i]);
                          p.arpeggiator.currentStep.store (5);
                          e.setArpPanelVisible (true);
                      } });
    return list;
}
}
