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
    places.atKeyPut("1@5", &objects[0]);
    places.atKeyPut("10@5", &objects[1]);
    EXPECT_EQ(places.keyAt(0), "10@5");
}

TEST(DictionaryTest, AnExchangeIsAPutAndThenARemoval) {
    int objects[6] = {};
    const std::vector<std::string> keys = {"brood", "default", "Hungry", "restless"};
    auto keysOf = [](const TDictionary<int>& dictionary) {
        std::vector<std::pair<std::string, int*>> entries(dictionary.begin(), dictionary.end());
        return entries;
    };
    // Each key of the list taken out while each other name, absent, present or spelled otherwise, goes in.
    const std::vector<std::string> puts = {"brood", "DEFAULT", "a", "c", "e", "i", "z", "restless"};
    for (std::size_t held = 0; held <= keys.size(); ++held) {
        for (const std::string& removed : keys) {
            for (const std::string& put : puts) {
                TDictionary<int> plain;
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    if (k != held) plain.atKeyPut(keys[k], &objects[k]);
                }
                TDictionary<int> exchanged = plain;
                uint64_t before = exchanged.contentStamp();
                plain.atKeyPut(put, &objects[5]);
                plain.removeKey(removed);
                exchanged.exchange(removed, put, &objects[5]);
                EXPECT_EQ(keysOf(exchanged), keysOf(plain)) << held << " " << removed << " " << put;
                EXPECT_NE(exchanged.contentStamp(), before);
                EXPECT_NE(exchanged.contentStamp(), plain.contentStamp());
            }
        }
    }
}

}  // namespace
