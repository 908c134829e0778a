#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is active. The
// test binary replaces the global operator new to do so.
namespace alloccount
{
// False in sanitizer builds, whose runtimes own malloc: there only operator new is
// counted, and JUCE's containers (which use malloc) go unseen.
bool countsMalloc();

class Scope
{
public:
    Scope();
    ~Scope();
    size_t count() const;

private:
    size_t start;
};
} // namespace alloccount
