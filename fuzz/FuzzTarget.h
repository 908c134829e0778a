#pragma once

#include <cstddef>
#include <cstdint>

// The entry libFuzzer calls; the regression runner calls it too, with each kept input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
