// The stage gains the loudness bound of the validation runs is built from.

#include "OutputBound.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

TEST (OutputBound, DownsamplerRingsWithinItsAssumedGain)
{
    // The processor's down-sampler: one half-band polyphase IIR stage, 0.06 wide and
    // -75 dB coming down. The absolute sum of its impulse response (both polyphase
    // branches: an impulse on an even and on an odd oversampled position) is the
    // most it can amplify any bounded input.
    double absoluteSum = 0.0;
    for (int offset = 0; offset < 2; ++offset)
    {
        juce::dsp::Oversampling<float> os (1);
        os.clearOversamplingStages();
        os.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
        constexpr int n = 256;
        os.initProcessing (n);
        juce::AudioBuffer<float> host (1, n);
        for (int block = 0; block < 16; ++block)
        {
            host.clear();
            juce::dsp::AudioBlock<float> hostBlock (host);
            auto up = os.processSamplesUp (hostBlock);
            up.clear();
            if (block == 0)
                up.setSample (0, offset, 1.0f);
            os.processSamplesDown (hostBlock);
            for (int i = 0; i < n; ++i)
                absoluteSum += std::abs (host.getSample (0, i));
        }
    }
    EXPECT_GT (absoluteSum, 0.9);
    EXPECT_LE (absoluteSum, robust::downsamplerGain);
}
