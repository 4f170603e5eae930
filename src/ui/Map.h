#pragma once

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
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
        if (dictionary.emplace(key, value).second) return true;
        engine::Log::Error("Map already holds the key it was asked to add");
        return false;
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
    // A present key with a value answers that value. Otherwise without autoNew the
    // empty value; with autoNew a new value built from autoNewArgs, stored and
    // returned (a failure to build or store it is logged and answers the empty value).
    template <class... Args>
    V Get(const K& key, bool autoNew, Args&&... autoNewArgs) {
        auto it = dictionary.find(key);
        if (it != dictionary.end() && !IsEmptyValue(it->second)) return it->second;
        if (!autoNew) return V{};
        try {
            V made = MakeValue(std::forward<Args>(autoNewArgs)...);
            Put(key, made, true);
            return made;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Map could not make a value: ") + e.what());
            return V{};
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

  private:
    template <class T>
    struct IsShared : std::false_type {};
    template <class T>
    struct IsShared<std::shared_ptr<T>> : std::true_type {};

    // A new value; a shared object is built behind its handle.
    template <class... Args>
    static V MakeValue(Args&&... args) {
        if constexpr (IsShared<V>::value)
            return std::make_shared<typename V::element_type>(std::forward<Args>(args)...);
        else
            return V(std::forward<Args>(args)...);
    }
    // A value that stands for nothing (a null pointer, handle or callback).
    static bool IsEmptyValue(const V& value) {
        if constexpr (requires(const V& v) { v == nullptr; })
            return value == nullptr;
        else
            return false;
    }
};
