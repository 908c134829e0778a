#pragma once

#include "presets/PresetFolders.h"
#include "presets/SafeXml.h"

#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ostra;

// Each test gets a Documents folder of its own, so no test touches the real home.
class PresetFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("quarn-documents");
        ASSERT_TRUE (root.createDirectory().wasOk());
        presetfolders::setDocumentsOverride (root);
    }

    void TearDown() override
    {
        presetfolders::setDocumentsOverride ({});
        root.deleteRecursively();
    }

    static juce::File write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Every file below root, as paths relative to it, with sizes and times: two equal
    // snapshots mean nothing on disk changed.
    juce::StringArray snapshot() const
    {
        juce::StringArray lines;
        for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            lines.add (f.getRelativePathFrom (root) + " " + juce::String (f.getSize()) + " "
                       + juce::String (f.getLastModificationTime().toMilliseconds()) + " "
                       + (isSmallRegularFile (f) ? juce::String (f.loadFileAsString().hashCode64()) : juce::String()));
        lines.sort (false);
        return lines;
    }

    static bool isSmallRegularFile (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && info.st_size < 100000;
    }

    struct Hostile
    {
        const char* what;
        juce::File file;
        juce::String packMessage; // what installing it as a pack says
    };

    // Files that are not what they claim: each must be refused with nothing changed,
    // without a crash or a hang.
    static std::vector<Hostile> writeHostileFiles (const juce::File& folder, const juce::String& extension,
                                                   const juce::String& wrongRoot)
    {
        folder.createDirectory();
        std::vector<Hostile> files;
        const juce::String notAPack ("That isn't a Quarn preset pack.");

        files.push_back ({ "not xml", write (folder.getChildFile ("text" + extension), "just some words"), notAPack });
        files.push_back ({ "wrong root", write (folder.getChildFile ("wrong" + extension), wrongRoot), notAPack });
        files.push_back ({ "doctype with an external entity",
                           write (folder.getChildFile ("doctype" + extension),
                                  "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///dev/zero\">]>"
                                  "<OSTRA>&e;</OSTRA>"),
                           notAPack });
        // "<" and "!" in overlong two-byte forms: a byte check sees no DOCTYPE.
        files.push_back ({ "overlong forms", writeBytes (folder.getChildFile ("overlong" + extension),
                                                         "\xc0\xbc\xc0\xa1" "DOCTYPE r><OSTRAPACK name=\"\xc0\xbc\"/>"),
                           notAPack });

        std::string deep;
        for (int i = 0; i < 200000; ++i)
            deep += "<OSTRA>";
        files.push_back ({ "deeply nested", write (folder.getChildFile ("deep" + extension), juce::String (deep)),
                           "That pack can't be used. The file is nested too deeply." });

        // An entity runs to the next ";" in JUCE's parser, across the comment that
        // would hide the nesting from a simpler check.
        std::string hidden = "<OSTRAPACK><PRESET name=\"p\"><OSTRA>&x<!--;";
        for (int i = 0; i < 50000; ++i)
            hidden += "<a>";
        hidden += "--></OSTRA></PRESET></OSTRAPACK>";
        files.push_back ({ "nesting behind an entity", writeBytes (folder.getChildFile ("entity" + extension), hidden),
                           notAPack });

        const auto huge = write (folder.getChildFile ("huge" + extension), "<OSTRA>");
        [&] { ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) safexml::packLimits.maxBytes + 1), 0); }();
        files.push_back ({ "larger than the cap", huge, "That pack is larger than 256 MB, the most a pack can be." });

        const auto fifo = folder.getChildFile ("pipe" + extension);
        [&] { ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0); }();
        files.push_back ({ "fifo", fifo, notAPack });
        return files;
    }

    static juce::File writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File root;
};

// While it lives, writing a file beyond `bytes` fails with EFBIG (root included):
// the way to make a write fail half-way.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
