// The small vector: the first items inside the object, the rest in one spill block, items staying where they
// were built while the capacity reserved lasts.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "kernel/smallvector.h"

namespace {

TEST(SmallVector, ItemsStayInsideUpToTheRoomAndSpillSideBySideBeyond) {
    for (std::size_t count : {0U, 1U, 3U, 4U, 5U, 12U}) {
        TSmallVector<std::pair<int32_t, const void*>, 4> items;
        items.reserve(count);
        std::vector<const void*> addresses;
        for (std::size_t i = 0; i < count; ++i) addresses.push_back(&items.emplace_back(static_cast<int32_t>(i), nullptr));
        EXPECT_EQ(items.spilled(), count > 4) << count;
        EXPECT_EQ(items.capacity(), count > 4 ? count : 4U) << count;
        const auto* object = reinterpret_cast<const char*>(&items);
        const auto* first = reinterpret_cast<const char*>(items.data());
        EXPECT_EQ(first >= object && first < object + sizeof(items), count <= 4) << count;
        ASSERT_EQ(items.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(items[i].first, static_cast<int32_t>(i));
            EXPECT_EQ(&items[i], addresses[i]);  // built in place, never moved
        }
    }
}

TEST(SmallVector, ResizingForOverwriteGrowsTheSpillAndKeepsItWhenShrinking) {
    TSmallVector<int32_t, 2> items;
    items.resizeForOverwrite(2);
    EXPECT_FALSE(items.spilled());
    items.resizeForOverwrite(7);
    EXPECT_TRUE(items.spilled());
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int32_t>(i * i);
    const int32_t* spill = items.data();
    items.resizeForOverwrite(3);  // within the capacity: the block and what it holds stay
    EXPECT_EQ(items.data(), spill);
    EXPECT_EQ(items.size(), 3U);
    EXPECT_EQ(items[2], 4);
    int32_t sum = 0;
    for (int32_t v : items) sum += v;
    EXPECT_EQ(sum, 0 + 1 + 4);
}

}  // namespace
