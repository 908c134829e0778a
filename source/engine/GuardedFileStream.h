#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// A file stream for JUCE's audio readers that cannot be made to wait or spin.
//
// It opens regular files only, without ever blocking on the open (a FIFO or device is
// refused), keeps positions inside the file, and counts the calls that deliver no
// byte in a row. JUCE's readers loop on what a header claims: an AIFF frame wider than
// the reader's buffer makes it ask for zero bytes for ever; a WAV chunk that claims
// more than the file holds keeps it seeking to where it already is. After too many
// calls without progress the stream throws ReadStalled, which unwinds out of the
// reader (its C++ code holds nothing that leaks) to the import, which reports an
// error. Readers built on C libraries (FLAC) must not be unwound through; for them the
// stream just keeps answering "no more data", which those libraries handle.
class GuardedFileStream : public juce::InputStream
{
public:
    struct ReadStalled
    {
    };

    // Null when the file is not a regular file that can be opened for reading.
    static std::unique_ptr<GuardedFileStream> open (const juce::File& file, bool throwWhenStalled);
    ~GuardedFileStream() override;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    // Bytes handed out so far, to tell how much of what a reader asked for was there.
    juce::int64 bytesDelivered() const noexcept { return delivered; }
    juce::int64 fileLength() const noexcept { return length; }

    // Calls in a row that may deliver nothing before the stream gives up. Far more
    // than a reader makes at the end of an honest file; reached in well under a
    // second by one that spins.
    static constexpr int maxCallsWithoutProgress = 100000;
    // A reader may go over parts of the file more than once (seeking back to a frame
    // boundary), but one that keeps reading the same bytes again is spinning too.
    static constexpr int maxReadsOfTheFile = 8;

private:
    GuardedFileStream (int fd, juce::int64 length, bool throwWhenStalled);
    void noProgress();

    int fd = -1;
    juce::int64 length = 0;
    juce::int64 position = 0;
    juce::int64 delivered = 0;
    int idleCalls = 0;
    bool throwWhenStalled = true;
};
