#pragma once
// TSmallVector: a vector whose first N items lie inside the object itself, so that they arrive with the object
// that holds it; more items go to one block on the heap (the spill), all of them side by side there. Items are
// built in place and never copied: the items stay where they were built as long as the size does not grow
// past the capacity, which reserve sets ahead (a pointer to an item stands that long). Only append, for items
// that copy as bytes, grows the capacity as it goes, moving the items it holds. The contracts below are
// checked where ORLIX_CHECK_INVARIANTS is defined (contracts.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "kernel/contracts.h"

template <class T, std::size_t N>
class TSmallVector {
    static_assert(N > 0);
    static_assert(std::is_trivially_destructible_v<T>, "items are let go without destructors");

public:
    TSmallVector() = default;
    TSmallVector(const TSmallVector&) = delete;
    TSmallVector& operator=(const TSmallVector&) = delete;

    // Room for `count` items: inside while they fit, else in a new spill block, which does not keep what the
    // items held.
    void reserve(std::size_t count) {
        if (count <= capacity()) return;
        ORLIX_EXPECT(count <= UINT32_MAX);
        spill = std::make_unique<std::byte[]>(count * sizeof(T));
        first = reinterpret_cast<T*>(spill.get());
        spillCapacity = static_cast<uint32_t>(count);
    }
    // A new last item, built from `args`; within the capacity reserved.
    template <class... Args>
    T& emplace_back(Args&&... args) {
        ORLIX_EXPECT(count < capacity());
        T* item = new (first + count) T(std::forward<Args>(args)...);
        ++count;
        return *item;
    }
    // A copy of `item` as the new last item; when the room is full, the items move first to a spill block of
    // twice the capacity.
    T& append(const T& item) {
        static_assert(std::is_trivially_copyable_v<T>, "items move as bytes");
        const T copy = item;  // `item` may be one of the items
        if (count == capacity()) {
            const std::size_t larger = 2 * std::max(capacity(), N);
            ORLIX_EXPECT(larger <= UINT32_MAX);
            auto block = std::make_unique<std::byte[]>(larger * sizeof(T));
            T* moved = reinterpret_cast<T*>(block.get());
            std::uninitialized_copy_n(first, count, moved);
            spill = std::move(block);
            first = moved;
            spillCapacity = static_cast<uint32_t>(larger);
        }
        return *new (first + count++) T(copy);
    }
    // The first `size` items (at most the size), as they are; the capacity stays.
    void shrinkTo(std::size_t size) {
        if (size < count) count = static_cast<uint32_t>(size);
    }
    void clear() { count = 0; }
    // `size` items, which the caller then writes (for items without construction to speak of, such as pairs of
    // numbers and pointers); what they held is kept only while the size stays within the capacity.
    void resizeForOverwrite(std::size_t size) {
        if (size > capacity()) reserve(size);
        count = static_cast<uint32_t>(size);
    }

    // The end of the items kept inside, counted from the start of the object (for the layouts built on it).
    static constexpr std::size_t inlineEnd() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        return offsetof(TSmallVector, room) + sizeof(room);
#pragma GCC diagnostic pop
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::size_t capacity() const { return spill ? spillCapacity : N; }
    // Whether the items lie in the spill block rather than inside the object.
    bool spilled() const { return spill != nullptr; }
    T* data() { return first; }
    const T* data() const { return first; }
    T& operator[](std::size_t i) {
        ORLIX_EXPECT(i < count);
        return first[i];
    }
    const T& operator[](std::size_t i) const {
        ORLIX_EXPECT(i < count);
        return first[i];
    }
    T* begin() { return first; }
    T* end() { return first + count; }
    const T* begin() const { return first; }
    const T* end() const { return first + count; }

private:
    T* first = reinterpret_cast<T*>(room);
    uint32_t count = 0;
    uint32_t spillCapacity = 0;
    alignas(T) std::byte room[N * sizeof(T)];
    std::unique_ptr<std::byte[]> spill;
};
