#include "presets/SafeXml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
juce::String nested (int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return juce::String (s);
}
} // namespace

TEST (OutsideXml, AcceptsOrdinaryDocumentsAndRefusesHostileOnes)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        { "plain document", "<OSTRA a=\"1\"><PARAM id=\"x\" value=\"0.5\"/></OSTRA>", true },
        { "declaration and comment", "<?xml version=\"1.0\"?><!-- hi --><OSTRA/>", true },
        { "quoted '>' in an attribute", "<OSTRA name=\"a>b\"><X/></OSTRA>", true },
        { "depth at the bound", nested (safexml::maxDepth), true },
        { "one level too deep", nested (safexml::maxDepth + 1), false },
        { "very deep", nested (100000), false },
        { "doctype with an external entity",
          "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///dev/zero\">]><r>&e;</r>", false },
        { "not xml at all", "this is not xml", false },
        { "an attribute twice on one element", "<OSTRA><PARAM id=\"a\" value=\"1\" value=\"2\"/></OSTRA>", false },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        auto xml = safexml::parse (c.text, error);
        EXPECT_EQ (xml != nullptr, c.accepted) << c.what;
        EXPECT_EQ (error.isEmpty(), c.accepted) << c.what << ": " << error;
    }
}

TEST (OutsideXml, FilesThatAreNotRegularOrTooLargeAreRefusedWithoutReading)
{
    juce::TemporaryFile temp;
    const auto dir = temp.getFile().getSiblingFile ("safexml-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_TRUE (dir.createDirectory());

    juce::String error;
    const auto good = dir.getChildFile ("good.xml");
    good.replaceWithText ("<OSTRA/>");
    EXPECT_NE (safexml::readFile (good, error), nullptr);

    // A FIFO would block a plain open until a writer appears.
    const auto fifo = dir.getChildFile ("pipe.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (safexml::readFile (fifo, error), nullptr);
    EXPECT_FALSE (error.isEmpty());

    error = {};
    EXPECT_EQ (safexml::readFile (dir, error), nullptr);
    EXPECT_EQ (safexml::readFile (dir.getChildFile ("missing.xml"), error), nullptr);

    // A sparse file larger than the cap is refused by its size alone.
    const auto huge = dir.getChildFile ("huge.xml");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        out.writeText ("<a>", false, false, nullptr);
    }
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) safexml::maxBytes + 10), 0);
    error = {};
    EXPECT_EQ (safexml::readFile (huge, error), nullptr);
    EXPECT_EQ (error, "The file is too large.");

    dir.deleteRecursively();
}
