// The small vector: the first items inside the object, the rest in one spill block, items staying where they
// were built while the capacity reserved lasts.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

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

TEST(SmallVector, AppendingGrowsTheRoomTwofoldKeepingTheItemsInOrder) {
    TSmallVector<int64_t, 2> items;
    std::vector<std::size_t> capacities;
    for (int64_t i = 0; i < 9; ++i) {
        EXPECT_EQ(items.append(i * 10), i * 10);
        capacities.push_back(items.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{2, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_TRUE(items.spilled());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], static_cast<int64_t>(i) * 10) << i;
    // An item of its own, appended while the room is full, is copied before the items move.
    for (int64_t i = 9; i < 16; ++i) items.append(i * 10);
    ASSERT_EQ(items.size(), items.capacity());
    items.append(items[3]);
    EXPECT_EQ(items.capacity(), 32U);
    EXPECT_EQ(items[16], 30);
    EXPECT_EQ(items[15], 150);
    // Shrinking and clearing keep the block and what the first items hold; a larger size changes nothing.
    const int64_t* block = items.data();
    items.shrinkTo(3);
    items.shrinkTo(7);
    EXPECT_EQ(items.size(), 3U);
    EXPECT_EQ(items[2], 20);
    items.clear();
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(&items.append(5), block);
}

// A build that checks contracts (the sanitizer preset) stops at a read past the items and at an item built
// past the room reserved, naming the condition broken.
TEST(SmallVector, ReadsPastTheItemsAndBuildsPastTheRoomAreStopped) {
    if (!checkingInvariants) GTEST_SKIP() << "contracts are checked in the sanitizer build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TSmallVector<int32_t, 2> items;
    items.emplace_back(1);
    EXPECT_DEATH(static_cast<void>(items[1]), "broken: i < count");
    const TSmallVector<int32_t, 2>& seen = items;
    EXPECT_DEATH(static_cast<void>(seen[3]), "broken: i < count");
    items.emplace_back(2);
    EXPECT_DEATH(items.emplace_back(3), "broken: count < capacity");
    items.shrinkTo(1);
    EXPECT_EQ(items[0], 1);
}

}  // namespace
