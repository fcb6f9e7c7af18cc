#pragma once
// TDictionary: the model's associative container. Keys compare without regard to case and stay in
// ascending order; putting an existing key keeps the key as first spelled and replaces the object.
// The dictionary never owns its objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/strutils.h"

// The stamps of dictionary contents, shared by every dictionary so that no two contents get the same one.
inline uint64_t dictionaryClock = 0;

template <class T>
class TDictionary {
public:
    TDictionary() = default;
    TDictionary(const TDictionary& other) : entries(other.entries) {}
    TDictionary& operator=(const TDictionary& other) {
        entries = other.entries;
        stamp = ++dictionaryClock;
        return *this;
    }

    // Adds the key, or replaces the object of the existing key; the index of the entry.
    int atKeyPut(std::string_view key, T* object) {
        auto [index, found] = find(key);
        if (found) {
            entries[index].second = object;
            stamp = ++dictionaryClock;
        } else {
            insertAt(index, key, object);
        }
        return index;
    }
    // The object under the key, or nullptr.
    T* atKey(std::string_view key) const {
        auto [index, found] = find(key);
        return found ? entries[index].second : nullptr;
    }
    // The index of the key, or -1.
    int indexOf(std::string_view key) const {
        auto [index, found] = find(key);
        return found ? index : -1;
    }
    void removeKey(std::string_view key) {
        auto [index, found] = find(key);
        if (found) entries.erase(entries.begin() + index);
        stamp = ++dictionaryClock;
    }
    // atKeyPut(key, object) for a key known to be absent whose place in the order is `index`, without the search.
    void insertAt(int index, std::string_view key, T* object) {
        entries.emplace(entries.begin() + index, key, object);
        stamp = ++dictionaryClock;
    }
    // removeKey of the key at `index`, without the search.
    void removeAt(int index) {
        entries.erase(entries.begin() + index);
        stamp = ++dictionaryClock;
    }
    void clear() {
        entries.clear();
        stamp = ++dictionaryClock;
    }
    // A stamp of the contents: it changes whenever they may have changed, and no other dictionary's contents
    // ever had it.
    uint64_t contentStamp() const { return stamp; }

    int count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    T* objectAt(int index) const { return entries[index].second; }
    const std::string& keyAt(int index) const { return entries[index].first; }

    // Iteration in key order over (key, object) pairs.
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    // Binary search: the position of the key, or where it would be inserted.
    std::pair<int, bool> find(std::string_view key) const {
        int low = 0;
        int high = static_cast<int>(entries.size());
        while (low < high) {
            int mid = (low + high) / 2;
            int c = compareText(entries[mid].first, key);
            if (c == 0) return {mid, true};
            if (c < 0) low = mid + 1; else high = mid;
        }
        return {low, false};
    }
    std::vector<std::pair<std::string, T*>> entries;
    uint64_t stamp = ++dictionaryClock;
};
