#pragma once

#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Log.h"

// A small dictionary wrapper: missing keys answer the empty value.
template <class K, class V>
class Map {
  public:
    std::unordered_map<K, V> dictionary;

    Map() = default;
    explicit Map(size_t capacity) { dictionary.reserve(capacity); }

    V operator[](const K& key) const { return Get(key); }
    void Set(const K& key, const V& value) { Put(key, value, true); }

    // Adding a key that is present without overrideExist fails (false).
    bool Put(const K& key, const V& value, bool overrideExist = true) {
        if (overrideExist) dictionary.erase(key);
        return dictionary.emplace(key, value).second;
    }
    V Remove(const K& key) {
        V value = Get(key);
        dictionary.erase(key);
        return value;
    }
    bool Contains(const K& key) const { return dictionary.count(key) > 0; }
    V Get(const K& key) const {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? V{} : it->second;
    }
    // With autoNew a missing key gets a new value made by make, stored and returned.
    V& GetOrCreate(
        const K& key, const std::function<V()>& make = [] { return V{}; }) {
        auto it = dictionary.find(key);
        if (it != dictionary.end()) return it->second;
        try {
            return dictionary.emplace(key, make()).first->second;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Map could not make a value: ") + e.what());
            static V empty{};
            empty = V{};
            return empty;
        }
    }
    V GetFirst() const { return dictionary.empty() ? V{} : dictionary.begin()->second; }
    std::vector<std::pair<K, V>> EntryArray() const {
        return {dictionary.begin(), dictionary.end()};
    }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        for (auto& [k, v] : dictionary) keys.push_back(k);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        for (auto& [k, v] : dictionary) values.push_back(v);
        return values;
    }
    int Size() const { return static_cast<int>(dictionary.size()); }
    bool Empty() const { return dictionary.empty(); }
    bool NotEmpty() const { return !dictionary.empty(); }
    void Clear() { dictionary.clear(); }
};
