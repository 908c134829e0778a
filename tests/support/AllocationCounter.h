#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is active. The
// test binary replaces the global operator new to do so.
namespace alloccount
{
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
