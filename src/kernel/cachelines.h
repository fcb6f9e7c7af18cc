#pragma once
// The cache lines the hot objects of the cycle are laid out in (agents, places, tasks and primitives start
// one; their headers say which fields share which line, and static_asserts beside their constructors check
// it), and the one way the cycle asks for lines ahead of their use.

#include <cstddef>

constexpr std::size_t cacheLine = 64;

// Asks for the cache lines of the bytes [from, to) of the object at `object`, ahead of their use: a hint
// only, which changes nothing (a line past the end of a smaller object is harmless).
[[gnu::always_inline]] inline void prefetchBytes(const void* object, std::size_t from, std::size_t to) {
    const auto* bytes = static_cast<const char*>(object);
    for (std::size_t offset = from; offset < to; offset += cacheLine) __builtin_prefetch(bytes + offset);
}

// The first cache line of the object.
[[gnu::always_inline]] inline void prefetchLine(const void* object) { __builtin_prefetch(object); }
