/*
 * Pins down how TDictionary orders, finds, replaces and removes entries whose keys differ in case.
 * The dictionary holds pointers, so the tests compare the addresses of local ints rather than
 * their values. The last test drives two copies side by side, one by key and one by position, and
 * expects equal entries after each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/dictionary.h"

namespace {

TEST(DictionaryTest, ReplacesObjectKeepsFirstSpelling) {
    int a = 1, b = 2;
    TDictionary<int> dictionary;
    dictionary.atKeyPut("Worker", &a);
    dictionary.atKeyPut("worker", &b);
    ASSERT_EQ(dictionary.count(), 1);
    EXPECT_EQ(dictionary.keyAt(0), "Worker");
    EXPECT_EQ(dictionary.atKey("WORKER"), &b);
    EXPECT_EQ(dictionary.atKey("queen"), nullptr);
}

TEST(DictionaryTest, KeepsAscendingCaseInsensitiveOrder) {
    int objects[5] = {};
    TDictionary<int> dictionary;
    const char* keys[] = {"larva", "Egg", "queen", "Ant", "worker"};
    for (int i = 0; i < 5; ++i) dictionary.atKeyPut(keys[i], &objects[i]);
    const char* expected[] = {"Ant", "Egg", "larva", "queen", "worker"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dictionary.keyAt(i), expected[i]);
    EXPECT_EQ(dictionary.indexOf("QUEEN"), 3);
    dictionary.removeKey("egg");
    dictionary.removeKey("absent");
    EXPECT_EQ(dictionary.count(), 4);
    EXPECT_EQ(dictionary.keyAt(1), "larva");
    // Place names: "10@5" sorts before "1@5".
    TDictionary<int> places;
    // The second characters decide: "0" (48) is below "@" (64), so the longer key comes first.
    places.atKeyPut("1@5", &objects[0]);
    places.atKeyPut("10@5", &objects[1]);
    EXPECT_EQ(places.keyAt(0), "10@5");
}

TEST(DictionaryTest, PuttingAndRemovingAtAKnownPlaceIsAtKeyPutAndRemoveKey) {
    int objects[5] = {};
    const std::vector<std::string> keys = {"brood", "default", "Hungry", "restless"};
    auto entriesOf = [](const TDictionary<int>& dictionary) {
        return std::vector<std::pair<std::string, int*>>(dictionary.begin(), dictionary.end());
    };
    // Each key taken out at its place and put back there, as removeKey and atKeyPut do it.
    for (std::size_t k = 0; k < keys.size(); ++k) {
        TDictionary<int> plain;
        for (std::size_t i = 0; i < keys.size(); ++i) plain.atKeyPut(keys[i], &objects[i]);
        TDictionary<int> placed = plain;
        int at = placed.indexOf(keys[k]);
        // The stamp has to differ after a removal and again after an insertion, so it is read anew
        // between the two.
        uint64_t before = placed.contentStamp();
        placed.removeAt(at);
        plain.removeKey(keys[k]);
        EXPECT_EQ(entriesOf(placed), entriesOf(plain)) << keys[k];
        EXPECT_NE(placed.contentStamp(), before);
        before = placed.contentStamp();
        // The place is still right because the same key returns to it: for k = 2, "restless" moves
        // down to 2 when "Hungry" goes and back to 3 now. The pointer &objects[4] belongs to no
        // original entry, so a kept old object would show.
        placed.insertAt(at, keys[k], &objects[4]);
        plain.atKeyPut(keys[k], &objects[4]);
        EXPECT_EQ(entriesOf(placed), entriesOf(plain)) << keys[k];
        EXPECT_NE(placed.contentStamp(), before);
    }
}

}  // namespace
