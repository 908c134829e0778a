/*
 * Checks the processor's saved state through the same calls a host makes: getStateInformation
 * writes a binary block holding one line of XML (a PARAM per parameter, then one EXTRA element),
 * and setStateInformation reads such blocks back. The helpers build blocks by hand (header,
 * length, text, a closing zero) and state texts with chosen EXTRA attributes and TABLE children,
 * so each test can feed exact input and inspect parameters, patch fields and re-saved bytes. Many
 * tests save, load and save again and demand identical bytes, so the written form must be stable
 * across round trips.
 */
#include "presets/FactoryPreset.h"
#include "presets/TextLimits.h"
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;

namespace
{
juce::MemoryBlock save (OstraProcessor& p)
{
    // A fresh block on each call, so two saves can be compared with ==.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (OstraProcessor& p, const juce::MemoryBlock& block)
{
    // The pointer-and-int-size pair is the form a host passes.
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> savedXml (OstraProcessor& p)
{
    const auto block = save (p);
    // getXmlFromBinary reads the block's header and text and returns null for anything not in that
    // form, which is why callers check the result before using it.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// A block as JUCE writes it, around any bytes: magic, length, text, a 0 byte.
juce::MemoryBlock blockFromBytes (const std::string& text)
{
    // The stream is told not to append, so writing starts at offset 0 of the empty block.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    // JUCE's writeInt is little-endian, and the length counts only the text: a 5-byte text gives a
    // 14-byte block (4 + 4 + 5 + 1) with 5 in this field.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    // MemoryOutputStream trims the external block to the bytes written on flush; without this the
    // returned block could be longer than the data.
    out.flush();
    return block;
}

// Going through std::string hands blockFromBytes the UTF-8 bytes of the text.
juce::MemoryBlock blockFromText (const juce::String& text) { return blockFromBytes (text.toStdString()); }

// A state document: the given PARAM elements and an "EXTRA" with the given
// attributes and children text.
juce::String stateText (const juce::String& params, const juce::String& extraAttributes, const juce::String& extraChildren = {},
                        const juce::String& root = "OSTRA")
{
    // The EXTRA element is always present, and that matters: a state with an EXTRA but no TABLE
    // children clears the custom tables. The root defaults to the name the saver writes, and other
    // tests pass other roots to check refusal or the lower-case form.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + params + "<EXTRA " + extraAttributes + ">"
           + extraChildren + "</EXTRA></" + root + ">";
}

void loadText (OstraProcessor& p, const juce::String& text) { load (p, blockFromText (text)); }

// getRawParameterValue gives the atomic plain (unnormalised) value. The id must name a real
// parameter, or the pointer would be null.
float plain (const OstraProcessor& p, const juce::String& id) { return p.getParameterState().getRawParameterValue (id)->load(); }

// Eight levels, each repeated four times, give the 32 LFO points. The levels step down by 2/7 from
// 1 to -1, so index 4 holds 1 - 2/7 ≈ 0.7143.
juce::String staircaseText()
{
    juce::StringArray points;
    // The saved text is compared with these strings, so the saver must write reset points with
    // exactly four decimals.
    for (const char* level : { "1.0000", "0.7143", "0.4286", "0.1429", "-0.1429", "-0.4286", "-0.7143", "-1.0000" })
        for (int i = 0; i < 4; ++i)
            points.add (level);
    return points.joinIntoString (",");
}

// Returns Base64 text of 16-bit samples for a TABLE's data attribute.
juce::String tableData (int samples, float (*shape) (int))
{
    juce::MemoryBlock bytes;
    for (int i = 0; i < samples; ++i)
    {
        // Each sample is scaled to 16 bits and rounded to nearest. For example, 0.5 × 32767 =
        // 16383.5 becomes 16384 under the default round-half-to-even mode. The int16 is then
        // appended in host byte order.
        const auto s = (juce::int16) std::lrint (shape (i) * 32767.0f);
        bytes.append (&s, 2);
    }
    return bytes.toBase64Encoding();
}

// One cycle every 2048 samples, the frame length the table tests use; the modulo repeats the cycle
// for longer inputs.
float sine (int i) { return std::sin (juce::MathConstants<float>::twoPi * (float) (i % 2048) / 2048.0f); }
// A half-amplitude square: the first 1024 samples of each 2048 are +0.5, the rest -0.5.
float square (int i) { return (i % 2048) < 1024 ? 0.5f : -0.5f; }

juce::String tableElement (const juce::String& op, const juce::String& name, int frames, const juce::String& data)
{
    // The attributes are pasted in unescaped, so names and data passed here must not contain
    // quotes.
    return "<TABLE op=\"" + op + "\" name=\"" + name + "\" frames=\"" + juce::String (frames) + "\" data=\"" + data + "\"/>";
}

std::shared_ptr<ostra::Wavetable> handMadeTable (const juce::String& name)
{
    // Fills the table directly with zeros (numLevels × frameStride floats) instead of building it
    // from frames. Tests use these tables only as objects whose lifetime they can watch.
    auto t = std::make_shared<ostra::Wavetable>();
    t->name = name;
    t->data.assign ((size_t) ostra::Wavetable::numLevels * ostra::Wavetable::frameStride, 0.0f);
    return t;
}

PackInfo pack (const juce::String& name, std::initializer_list<const char*> presets = {})
{
    PackInfo info;
    info.name = name;
    // Every preset in the pack is paired with "Lead".
    for (const char* preset : presets)
        info.presets.push_back ({ preset, "Lead" });
    return info;
}

std::vector<float> lfoPoints (const OstraProcessor& p, int lfo)
{
    std::vector<float> v;
    // The points are atomics; loading each into a plain vector lets tests compare whole lists at
    // once.
    for (const auto& point : p.getPatch().lfoSteps[lfo])
        v.push_back (point.load());
    return v;
}

std::vector<int> arpSteps (const OstraProcessor& p)
{
    std::vector<int> v;
    for (const auto& step : p.getPatch().arpSteps)
        v.push_back (step.load());
    return v;
}

// An edited patch touching every part of the state.
void edit (OstraProcessor& p)
{
    // Moves every part of the state away from its default: the FM algorithm, two mod slots, filter
    // parameters, a table choice, a preset name containing & and < (so XML escaping is exercised),
    // two macro names, LFO 3's points, the arp steps and a custom table in slot 1.
    p.applyFmAlgorithm (7);
    p.setModSlot (0, ModSource::lfo1, ModDest::filterCutoff, 0.4f);
    p.setModSlot (5, ModSource::macro2, ModDest::out (1), -0.75f);
    p.setParameterPlain ("flt_on", 1.0f);
    p.setParameterPlain ("flt_cutoff", 900.0f);
    p.setParameterPlain ("opB_table", 12.0f);
    p.setPresetName ("Glass & <Steel>");
    p.setMacroName (0, "Shine");
    p.setMacroName (3, "Grit");
    for (int i = 0; i < ostra::numLfoPoints; ++i)
        p.getPatch().lfoSteps[2][i].store (std::sin (0.3f * (float) i));
    for (int i = 0; i < ostra::numArpSteps; ++i)
        p.getPatch().arpSteps[i].store ((i * 7) % 3);
    // Two frames of 2048 samples, all 0.25, form the table named "Flat".
    p.setCustomTable (1, makeWavetableFromFrames (std::vector<float> (2048 * 2, 0.25f), 2, "Flat"));
}
} // namespace

TEST (PluginState, BlockIsMagicLengthOneLineOfXmlAndZero)
{
    OstraProcessor p;
    const auto block = save (p);
    const auto* bytes = static_cast<const char*> (block.getData());

    // The smallest possible block is the 8-byte header plus the closing zero, so any real state is
    // longer than 9 bytes.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length field excludes the 8-byte header and the closing zero, hence the total size minus
    // 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts after the header, and the closing zero ends the C string.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OSTRA>"));
    // The XML must be written on one line, with no line breaks anywhere.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = savedXml (p);
    ASSERT_NE (xml, nullptr);
    // One PARAM per parameter plus the single EXTRA element.
    EXPECT_EQ (xml->getNumChildElements(), numParameters + 1);
    const auto* extra = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_TRUE (extra->hasTagName ("EXTRA"));
    EXPECT_EQ (xml->getChildByName ("EXTRA"), extra);

    // The attribute order is fixed, which keeps byte-for-byte comparisons of saves meaningful.
    const char* order[] = { "preset", "bank", "lfo1_steps", "lfo2_steps", "lfo3_steps", "lfo4_steps",
                            "arp_steps", "macro1_name", "macro2_name", "macro3_name", "macro4_name" };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (extra->getAttributeName (i), order[i]);
}

TEST (PluginState, ResetWritesTheStaircaseNoteStepsAndEmptyNames)
{
    OstraProcessor p;
    edit (p);
    // resetToDefaults is called after edit() so that every value it restores was first changed.
    p.getPatch().resetToDefaults();
    const auto xml = savedXml (p);
    const auto* extra = xml->getChildByName ("EXTRA");

    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ (extra->getStringAttribute ("lfo" + juce::String (n) + "_steps"), staircaseText());
    // All 16 arp steps reset to 1.
    EXPECT_EQ (extra->getStringAttribute ("arp_steps"), "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
    EXPECT_EQ (extra->getStringAttribute ("macro1_name"), "");
    EXPECT_EQ (extra->getStringAttribute ("macro4_name"), "");
    // 8000 is flt_cutoff's default, replacing the 900 set by edit().
    EXPECT_NEAR (plain (p, "flt_cutoff"), 8000.0f, 0.05f);
    // The reset leaves the name, the bank and the tables alone.
    EXPECT_EQ (extra->getStringAttribute ("preset"), "Glass & <Steel>");
    EXPECT_NE (p.getPatch().customTables[1], nullptr);
}

TEST (PluginState, BankTextFollowsTheSelection)
{
    struct Case
    {
        int bankIndex;
        const char* text;
    };
    // A pack whose name reads as a bank is written with one "@" more.
    for (const auto& c : { Case { -2, "@user" }, Case { -1, "@factory" }, Case { -7, "@factory" },
                           Case { 0, "Night Pack" }, Case { 1, "@@user" }, Case { 2, "@@@factory" }, Case { 3, "@home" },
                           Case { 4, "Factory" } })
    {
        OstraProcessor p;
        // The cases show the mapping. Index -2 writes "@user". Index -1 and any other negative
        // index write "@factory". An index into packs writes that pack's name, with one "@" added
        // when the name reads as a bank ("@user" becomes "@@user"); "@home" stays as it is. An
        // index past the last pack writes "Factory".
        p.getPatch().packs.packs = { pack ("Night Pack"), pack ("@user"), pack ("@@factory"), pack ("@home") };
        p.getPatch().bankIndex = c.bankIndex;
        EXPECT_EQ (savedXml (p)->getChildByName ("EXTRA")->getStringAttribute ("bank"), c.text) << c.bankIndex;
    }
}

TEST (PluginState, BankSelectionIsRestoredFromTheBankText)
{
    // The factory cases take their expected index from the last factory preset, so they hold for
    // any factory bank size.
    const auto& factory = getFactoryBank();
    const int last = (int) factory.size() - 1;
    const auto lastName = factory.back().name;

    struct Case
    {
        const char* what;
        juce::String extra;
        int bankIndex;
        int presetIndex;
        int currentProgram; // -1: unchanged
    };
    // Reading the cases: "@user" selects -2, and a missing, unknown or differently cased bank text
    // falls back to factory. In a pack, the first preset with the given name wins (index 1 of
    // "First", "Whatever", "Whatever"). A name not found gives preset 0. An "@" stripped from the
    // bank text finds the pack named with one "@" less.
    const Case cases[] = {
        { "user bank, any name", "preset=\"" + lastName + "\" bank=\"@user\"", -2, 0, -1 },
        { "factory, known name", "preset=\"" + lastName + "\" bank=\"@factory\"", -1, last, last },
        { "factory, unknown name", "preset=\"No Such Preset\" bank=\"@factory\"", -1, 0, -1 },
        { "no bank reads as factory", "preset=\"" + lastName + "\"", -1, last, last },
        { "installed pack, first preset of that name", "preset=\"Whatever\" bank=\"Night Pack\"", 1, 1, -1 },
        { "installed pack lacking the name", "preset=\"Missing\" bank=\"Night Pack\"", 1, 0, -1 },
        { "pack no longer installed", "preset=\"" + lastName + "\" bank=\"Gone Pack\"", -1, 0, -1 },
        { "bank names are case-sensitive", "preset=\"x\" bank=\"@USER\"", -1, 0, -1 },
        { "a pack named like the user bank", "preset=\"Whatever\" bank=\"@@user\"", 2, 0, -1 },
        { "a pack named like the factory bank", "preset=\"Whatever\" bank=\"@@@factory\"", 3, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OstraProcessor p;
        p.getPatch().packs.packs = { pack ("Day Pack", { "Whatever" }), pack ("Night Pack", { "First", "Whatever", "Whatever" }),
                          pack ("@user", { "Whatever" }), pack ("@@factory", { "Whatever" }) };
        // Marks the pack list as listed, the state in which the pack cases are expected to
        // resolve.
        p.getPatch().packs.listed = true;
        p.getPatch().bankIndex = 0;
        // bankIndex 0 and presetIndex 9 differ from every expected result, so each case visibly
        // changes them.
        p.getPatch().presetIndex = 9;
        // Only a factory preset found by name moves currentProgram, so every other case is checked
        // against the value before the load.
        const int programBefore = p.getPatch().currentProgram;
        loadText (p, stateText ({}, c.extra));
        EXPECT_EQ (p.getPatch().bankIndex, c.bankIndex);
        EXPECT_EQ (p.getPatch().presetIndex, c.presetIndex);
        EXPECT_EQ (p.getPatch().currentProgram, c.currentProgram < 0 ? programBefore : c.currentProgram);
    }
}

TEST (PluginState, ReadingKeepsOnlyWhatTheInstrumentKnows)
{
    // The first PARAM of an id counts, later ones and unknown ids are dropped, as are
    // unknown elements and attributes; names are cut to their bound.
    const auto longName = juce::String::repeatedString ("n", maxNameLength + 50);
    OstraProcessor p;
    // The two drift entries show the first one counting. For glide, the first entry holds "nan",
    // so the next entry, 0.5, is used. The TABLE with op "1" goes to custom slot 1.
    loadText (p, "<OSTRA junk=\"1\"><PARAM id=\"drift\" value=\"0.25\" extra=\"x\"/><PARAM id=\"drift\" value=\"0.75\"/>"
                 "<PARAM id=\"no_such\" value=\"1\"/><JUNK><MORE/></JUNK><PARAM id=\"glide\" value=\"nan\"/>"
                 "<PARAM id=\"glide\" value=\"0.5\"/><EXTRA preset=\"" + longName + "\" unknown=\"y\">"
                 + tableElement ("1", longName, 1, tableData (2048, sine)) + "<STRANGE/></EXTRA></OSTRA>");
    EXPECT_NEAR (plain (p, "drift"), 0.25f, 1.0e-6f);
    EXPECT_NEAR (plain (p, "glide"), 0.5f, 1.0e-6f) << "a value that is no number does not count";
    // The name is ASCII, so its byte bound equals its character count.
    EXPECT_EQ (p.getPresetName().length(), maxNameLength);
    ASSERT_NE (p.getPatch().customTables[1], nullptr);
    EXPECT_EQ (p.getPatch().customTables[1]->name.length(), maxNameLength);

    const auto xml = savedXml (p);
    // The junk attribute on the root is not carried into the save.
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), numParameters + 1);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->getTagName() == "PARAM" || child->getTagName() == "EXTRA") << child->getTagName();
        EXPECT_NE (child->getStringAttribute ("id"), "no_such");
        EXPECT_FALSE (child->hasAttribute ("extra"));
    }
    EXPECT_FALSE (xml->getChildByName ("EXTRA")->hasAttribute ("unknown"));

    // What was kept saves back as it reads.
    const auto block = save (p);
    load (p, block);
    // A cleaned state is a fixed point: saving it, loading that save and saving again gives the
    // same bytes.
    EXPECT_TRUE (save (p) == block);
}

TEST (PluginState, NamesAreCutToTheirBoundInBytesNeverInsideACharacter)
{
    // U+00E9 takes two bytes of UTF-8, U+20AC three, U+1F600 four.
    const juce::String e2 = juce::String::charToString ((juce::juce_wchar) 0xe9),
                       e3 = juce::String::charToString ((juce::juce_wchar) 0x20ac),
                       e4 = juce::String::charToString ((juce::juce_wchar) 0x1f600);
    struct Case
    {
        juce::String text;
        int maxBytes;
        juce::String cut;
    };
    // The cases show whole characters are kept only while they fit. Three 2-byte characters (6
    // bytes) with a bound of 5 keep two. "a" plus two 3-byte characters (7 bytes) with a bound of
    // 6 keep 4 bytes. A single 4-byte character with a bound of 3 leaves nothing.
    const Case cases[] = {
        { "plain", 5, "plain" },
        { "plainer", 5, "plain" },
        { e2 + e2 + e2, 5, e2 + e2 },
        { "a" + e3 + e3, 6, "a" + e3 },
        { e4 + e4, 7, e4 },
        { e4, 3, "" },
        { "", 4, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cutToBytes (c.text, c.maxBytes), c.cut) << c.text << " " << c.maxBytes;

    // A name of four-byte characters read from a state keeps as many as fit the bound.
    OstraProcessor p;
    loadText (p, stateText ({}, "preset=\"" + juce::String::repeatedString (e4, 100) + "\""));
    // 100 four-byte characters make 400 bytes, so maxNameLength / 4 characters survive. Integer
    // division drops any leftover bytes of the bound rather than splitting a character.
    EXPECT_EQ (p.getPresetName(), juce::String::repeatedString (e4, maxNameLength / 4));
}

TEST (PluginState, ATableSavesBackTheSamplesItWasBuiltFrom)
{
    // Rebuilding a table band-limits and normalises it, so its first level rounded to
    // 16 bits need not give back the samples it was built from: with this table (found
    // by the fuzzer) three samples moved by one step on every save and load.
    juce::MemoryBlock block;
    // The fixture folder comes from a compile definition.
    ASSERT_TRUE (juce::File (QUARN_FIXTURES).getChildFile ("tables/drifting-table.state").loadFileAsData (block));
    OstraProcessor p;
    load (p, block);
    ASSERT_NE (p.getPatch().customTables[1], nullptr);
    // The reference is the first save, not the file: the file's bytes need not be in saved form,
    // but from the first save on they must not move.
    const auto first = save (p);
    // Three rounds catch a drift that grows a step per cycle as well as a one-off change.
    for (int round = 0; round < 3; ++round)
    {
        load (p, first);
        EXPECT_TRUE (save (p) == first) << "round " << round;
    }
}

TEST (PluginState, LfoPointsAndArpStepsReadOnlyTheTokensGiven)
{
    OstraProcessor p;
    // In lfo2, -2 clamps to -1, while "abc" and the empty token read as 0. In the arp list, spaces
    // are tolerated, 7 clamps to 2, and -3 and "x" become 0.
    loadText (p, stateText ({}, "lfo2_steps=\"0.5,-2,abc,,0.25\" arp_steps=\"2, 0, 7, -3, x\""));

    // LFO 1 is not given, so it holds the reset staircase and serves as the reference for points
    // past the given tokens.
    const auto reset = lfoPoints (p, 0);
    const auto lfo2 = lfoPoints (p, 1);
    const std::vector<float> head { 0.5f, -1.0f, 0.0f, 0.0f, 0.25f };
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (lfo2[(size_t) i], i < 5 ? head[(size_t) i] : reset[(size_t) i]) << i;
    EXPECT_EQ (reset[4], 1.0f - 2.0f / 7.0f);

    // Only the first five arp steps come from tokens; the remaining eleven keep their reset value
    // of 1.
    EXPECT_EQ (arpSteps (p), (std::vector<int> { 2, 0, 2, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }));

    // Numbers far beyond int range saturate instead of overflowing; surplus tokens are ignored.
    loadText (p, stateText ({}, "lfo1_steps=\"1e999,-1e999,nan\" arp_steps=\"99999999999999999999,-99999999999999999999,"
                                "+2,  1x,0,0,0,0,0,0,0,0,0,0,0,0,2,2\""));
    // 1e999 and -1e999 overflow to infinities, which clamp to 1 and -1; nan must become a finite
    // point.
    EXPECT_EQ (lfoPoints (p, 0)[0], 1.0f);
    EXPECT_EQ (lfoPoints (p, 0)[1], -1.0f);
    EXPECT_TRUE (std::isfinite (lfoPoints (p, 0)[2]));
    // The huge numbers saturate to 2 and 0, "+2" reads 2 and "  1x" reads its leading 1. That
    // leaves 16 tokens; the trailing "2,2" is ignored.
    EXPECT_EQ (arpSteps (p), (std::vector<int> { 2, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));

    // A state without arp_steps resets the steps to 1 rather than keeping the earlier values.
    loadText (p, stateText ({}, "preset=\"x\""));
    EXPECT_EQ (arpSteps (p), std::vector<int> (16, 1));
}

TEST (PluginState, MacroNamesAreCutAndMissingOnesEmpty)
{
    OstraProcessor p;
    p.setMacroName (1, "Old");
    // macro2 was "Old" and the state omits it; missing names are read as empty, not kept.
    loadText (p, stateText ({}, "macro1_name=\"Twenty characters!!\" macro3_name=\"Air\""));
    // The 19-character name is cut to 14.
    EXPECT_EQ (p.getMacroName (0), "Twenty charact");
    EXPECT_EQ (p.getMacroName (1), "");
    EXPECT_EQ (p.getMacroName (2), "Air");
    EXPECT_EQ (p.getPatch().macroNames.size(), 4);
}

TEST (PluginState, TablesFollowTheirRules)
{
    OstraProcessor p;
    const auto full = tableData (2048, sine);
    // 4196 samples are two full frames of 2048 plus 100 samples.
    const auto twoFrames = tableData (4096 + 100, square); // a partial third frame is ignored
    // Slot 4 does not exist, and 1000 samples fall short of a frame, so both are refused. The
    // later "Later" element replaces "Earlier" in slot 2. "no dot here" lacks the size-and-dot
    // prefix MemoryBlock::toBase64Encoding writes, so it is skipped and the valid "Kept" still
    // fills slot 3.
    const auto children = tableElement ("4", "Out of range", 1, full)
                          + tableElement ("0", "Too short", 1, tableData (1000, sine))
                          + tableElement ("2", "Earlier", 1, full)
                          + tableElement ("2", "Later", 9, twoFrames)
                          + tableElement ("3", "Broken later", 1, "no dot here")
                          + tableElement ("3", "Kept", 1, full);
    loadText (p, stateText ({}, "preset=\"t\"", children));

    // Slot 1 gets no table in this state, so it is empty after the load.
    EXPECT_EQ (p.getPatch().customTables[0], nullptr);
    EXPECT_EQ (p.getPatch().customTables[1], nullptr);
    ASSERT_NE (p.getPatch().customTables[2], nullptr);
    EXPECT_EQ (p.getPatch().customTables[2]->name, "Later");
    EXPECT_EQ (p.getPatch().customTables[2]->frameCount, 2); // from the data, not from "frames"
    ASSERT_NE (p.getPatch().customTables[3], nullptr);
    EXPECT_EQ (p.getPatch().customTables[3]->name, "Kept");

    // The saved tables read back to the same bytes.
    const auto first = save (p);
    OstraProcessor q;
    load (q, first);
    EXPECT_EQ (save (q), first);
}

TEST (PluginState, ExtraWithoutTablesClearsThemAndNoExtraKeepsThem)
{
    OstraProcessor p;
    p.setCustomTable (0, handMadeTable ("a"));
    p.setPresetName ("Kept name");
    p.getPatch().bankIndex = -2;

    // With no EXTRA element, only the parameters are read: name, bank and tables survive.
    loadText (p, "<OSTRA><PARAM id=\"flt_cutoff\" value=\"500\"/></OSTRA>");
    EXPECT_NE (p.getPatch().customTables[0], nullptr);
    EXPECT_EQ (p.getPresetName(), "Kept name");
    EXPECT_EQ (p.getPatch().bankIndex, -2);
    EXPECT_NEAR (plain (p, "flt_cutoff"), 500.0f, 0.05f);

    // With an EXTRA and no TABLE children, every table slot is cleared.
    loadText (p, stateText ({}, "preset=\"New\""));
    for (const auto& t : p.getPatch().customTables)
        EXPECT_EQ (t, nullptr);
    EXPECT_NEAR (plain (p, "flt_cutoff"), 8000.0f, 0.05f); // a parameter the state lacks takes its default
}

TEST (PluginState, RefusedStatesChangeNothing)
{
    OstraProcessor reference;
    const auto good = blockFromText (stateText ("<PARAM id=\"flt_cutoff\" value=\"500\"/>", "preset=\"Loaded\""));
    const auto goodBytes = static_cast<const char*> (good.getData());

    // Overwrites the length field in host byte order; on a little-endian machine this matches the
    // format.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        auto* raw = static_cast<char*> (b.getData());
        std::memcpy (raw + 4, &length, 4);
        return b;
    };
    std::string deep;
    // 200 nested elements lie beyond the depth the reader accepts.
    for (int i = 0; i < 200; ++i)
        deep += "<X>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // Each case breaks one thing: the size, the length field (the top bit reads as negative for a
    // signed 32-bit int), the magic, the text's end, the root, a DOCTYPE, the nesting or UTF-8
    // validity.
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (goodBytes, 8) },
        { "length zero", withLength (0) },
        { "length with the top bit", withLength (0x80000005u) },
        { "wrong magic", [&] { juce::MemoryBlock b (good); static_cast<char*> (b.getData())[0] = 'X'; return b; }() },
        { "text cut short", juce::MemoryBlock (goodBytes, good.getSize() / 2) },
        { "other root", blockFromText (stateText ({}, "preset=\"Loaded\"", {}, "OTHER")) },
        { "doctype", blockFromText ("<!DOCTYPE OSTRA [<!ENTITY e SYSTEM \"/dev/zero\">]><OSTRA>&e;</OSTRA>") },
        { "nested too deep", blockFromText ("<OSTRA>" + juce::String (deep) + "</OSTRA>") },
        { "invalid UTF-8", blockFromBytes ("<OSTRA a=\"\xff\xfe\xc3") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OstraProcessor p;
        edit (p);
        const auto before = save (p);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        // A refused load must leave every saved byte and the preset name as edit() set them.
        EXPECT_EQ (save (p), before);
        EXPECT_EQ (p.getPresetName(), "Glass & <Steel>");
    }

    // The unbroken block does load, so the refusals above come from the changes alone.
    OstraProcessor p;
    load (p, good);
    EXPECT_EQ (p.getPresetName(), "Loaded");
}

TEST (PluginState, LowerCaseRootIsAcceptedAndSavedBackAsOstra)
{
    OstraProcessor p;
    // The lower-case "ostra" root is read like the upper-case one.
    loadText (p, stateText ("<PARAM id=\"flt_cutoff\" value=\"500\"/>", "preset=\"lower\"", {}, "ostra"));
    EXPECT_EQ (p.getPresetName(), "lower");
    EXPECT_NEAR (plain (p, "flt_cutoff"), 500.0f, 0.05f);
    EXPECT_EQ (savedXml (p)->getTagName(), "OSTRA");
}

TEST (PluginState, NonFiniteParameterValuesAreDroppedToTheDefault)
{
    // "-1e39" is finite as a double but beyond float range, so it counts as non-finite too.
    for (const char* value : { "nan", "NaN", "inf", "-inf", "1e999", "-1e39" })
    {
        SCOPED_TRACE (value);
        OstraProcessor p;
        p.setParameterPlain ("opA_table", 5.0f);
        p.setParameterPlain ("flt_cutoff", 300.0f);
        loadText (p, stateText (juce::String ("<PARAM id=\"opA_table\" value=\"") + value + "\"/>"
                                    + "<PARAM id=\"flt_cutoff\" value=\"" + value + "\"/>"
                                    + "<PARAM id=\"flt_res\" value=\"0.5\"/>",
                                "preset=\"x\""));
        // Each dropped value falls back to its default (0 for opA_table, 8000 for flt_cutoff),
        // while flt_res in the same state still loads.
        EXPECT_EQ (plain (p, "opA_table"), 0.0f);
        EXPECT_NEAR (plain (p, "flt_cutoff"), 8000.0f, 0.05f);
        EXPECT_EQ (plain (p, "flt_res"), 0.5f);
        for (auto* param : p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue()));
    }
}

TEST (PluginState, ANonFiniteValueHeldByAParameterIsSavedAsItsDefault)
{
    // Only a host that goes around the VST 3 client's guard can leave such values in
    // the parameters; the save carries numbers, and loads back whole.
    for (const float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (value);
        OstraProcessor p;
        edit (p);
        // Every parameter is forced to the non-finite value.
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (value);

        const auto saved = savedXml (p);
        ASSERT_NE (saved, nullptr);
        int params = 0;
        for (auto* param : saved->getChildWithTagNameIterator ("PARAM"))
        {
            ++params;
            const auto id = param->getStringAttribute ("id");
            const double written = param->getDoubleAttribute ("value");
            ASSERT_TRUE (std::isfinite (written)) << id << " " << param->getStringAttribute ("value");
            const auto* held = p.getParameterState().getParameter (id);
            ASSERT_NE (held, nullptr) << id;
            // Parameters that hold NaN must be written as their default, converted to the plain
            // range.
            if (std::isnan (held->getValue()))
            {
                EXPECT_FLOAT_EQ ((float) written, held->convertFrom0to1 (held->getDefaultValue())) << id;
            }
        }
        EXPECT_EQ (params, p.getParameters().size());

        // A fresh instance restores it and saves it back byte for byte.
        OstraProcessor restored;
        // The restored instance must save the same bytes, so the substituted numbers read back
        // unchanged.
        load (restored, save (p));
        EXPECT_EQ (save (restored), save (p));
    }
}

TEST (PluginState, EveryExtraIsRemovedSoNoStaleOneComesBack)
{
    OstraProcessor p;
    // Only the first EXTRA is read.
    loadText (p, "<OSTRA><EXTRA preset=\"first\"/><EXTRA preset=\"stale\" macro1_name=\"Stale\"/></OSTRA>");
    EXPECT_EQ (p.getPresetName(), "first");

    const auto xml = savedXml (p);
    int extras = 0;
    for (auto* child : xml->getChildIterator())
        extras += child->hasTagName ("EXTRA") ? 1 : 0;
    EXPECT_EQ (extras, 1);
    // The stale macro name from the second EXTRA is neither applied nor saved.
    EXPECT_EQ (p.getMacroName (0), "");
}

TEST (PluginState, EditedPatchRoundTripsIntoAFreshInstanceByteForByte)
{
    OstraProcessor a;
    edit (a);
    // -2 is the user bank, so the bank choice is part of the round trip.
    a.getPatch().bankIndex = -2;
    const auto first = save (a);

    OstraProcessor b;
    load (b, first);
    EXPECT_EQ (save (b), first);

    EXPECT_EQ (b.getPresetName(), "Glass & <Steel>");
    EXPECT_EQ (b.getMacroName (0), "Shine");
    EXPECT_EQ (b.getMacroName (3), "Grit");
    EXPECT_EQ (b.getPatch().bankIndex, -2);
    EXPECT_EQ (arpSteps (b), arpSteps (a));
    // The tolerance is half a unit in the fourth decimal, the precision points are written with.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR (lfoPoints (b, 2)[(size_t) i], lfoPoints (a, 2)[(size_t) i], 0.5e-4f);
    for (auto* param : a.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            EXPECT_EQ (plain (b, ranged->paramID), plain (a, ranged->paramID)) << ranged->paramID;
        }
    }
    EXPECT_EQ (b.getModSource (5), ModSource::macro2);
    ASSERT_NE (b.getPatch().customTables[1], nullptr);
    EXPECT_EQ (b.getPatch().customTables[1]->name, "Flat");
    EXPECT_EQ (b.getPatch().customTables[1]->getFrames(), a.getPatch().customTables[1]->getFrames());
}

TEST (PluginState, RestoredProgramKeepsAHostThatResendsItFromOverwritingThePatch)
{
    OstraProcessor a;
    const int program = a.getNumPrograms() - 1;
    // Chooses a program and then edits, so the program's stored patch and the live patch differ.
    a.setCurrentProgram (program);
    a.setPresetName ("Renamed after choosing a program");
    a.setParameterPlain ("flt_cutoff", 432.0f);
    const auto state = save (a);

    OstraProcessor b;
    load (b, state);
    // The load restores the program index without re-applying that program's patch.
    EXPECT_EQ (b.getCurrentProgram(), program);

    // What JUCE's VST 3 client does when the host sets the program it saved.
    if (program != b.getCurrentProgram())
        b.setCurrentProgram (program);
    // The host's re-send is skipped because the index already matches, so the edits survive and
    // the save is unchanged.
    EXPECT_EQ (save (b), state);
}

TEST (PluginState, LoadingAStateReleasesRetiredTables)
{
    OstraProcessor p;
    p.setCustomTable (0, handMadeTable ("old"));
    // The weak pointer watches the old table without keeping it alive.
    std::weak_ptr<ostra::Wavetable> old = p.getPatch().customTables[0];
    // Holding a second reference, as a voice would, while the slot is replaced is what puts the
    // old table into retiredTables.
    auto heldByVoice = p.getPatch().customTables[0];
    p.setCustomTable (0, handMadeTable ("new"));
    heldByVoice.reset();
    // With the outside copy gone, the old table is still alive, so the patch itself is keeping it.
    ASSERT_FALSE (old.expired());

    // Even a state with no EXTRA releases the retired tables.
    loadText (p, "<OSTRA/>");
    EXPECT_TRUE (old.expired());
    EXPECT_TRUE (p.getPatch().retiredTables.empty());
}
