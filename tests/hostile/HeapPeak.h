#pragma once

#include <cstddef>

// The most heap memory held at once, by every thread of the process, while a
// measurement runs. The corpus runner uses it to show that no input makes the
// instrument hold far more memory than the input's own size.
namespace heappeak
{
// Starts a measurement from the memory held now; returns false where the heap cannot
// be watched (then peak() stays 0).
bool start();

// Bytes held above the level at start(), at the highest point since.
size_t peak();

// The largest single block asked for since start(), whether the allocator granted it
// or not: a request of gigabytes that fails (and leaves its caller with a null
// pointer) counts as much as one that succeeds.
size_t largestRequest();
} // namespace heappeak
