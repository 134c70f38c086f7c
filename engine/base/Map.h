// A keyed container of engine objects that holds one reference to each value.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// Values are raw pointers to a type with retain and release, and each stored entry accounts for
// one reference. Lookups and iterators hand out the pointer without adding a reference, so a
// caller that keeps a value past its removal must retain it. Iteration order is unspecified.
template <class K, class V>
class Map {
  public:
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    Map(const Map& other) : _data(other._data) {
        // Copying the table copies only pointers, so this map must take references of its own.
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }
    Map& operator=(const Map& other) {
        if (this != &other) {
            // The copy retains the new values before the old ones are released, which happens when
            // the swapped copy leaves scope.
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    ~Map() { clear(); }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    // Replaces (and releases) a value already stored under the key.
    void insert(const K& key, V object) {
        // Retaining first keeps an object alive when it replaces itself and the map holds its only
        // reference. The object must not be null.
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            it->second->release();
            it->second = object;
        } else {
            _data.emplace(key, object);
        }
    }
    // The value under the key, or null.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }
    bool contains(const K& key) const { return _data.find(key) != _data.end(); }
    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) {
            result.push_back(entry.first);
        }
        return result;
    }
    std::size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return 0;
        }
        // The entry goes before the release, so a destructor that looks into this map no longer
        // finds it.
        V object = it->second;
        _data.erase(it);
        object->release();
        return 1;
    }
    void clear() {
        std::unordered_map<K, V> old;
        // Emptying the map first means destructors run by these releases see no half-cleared
        // table.
        old.swap(_data);
        for (auto& entry : old) {
            entry.second->release();
        }
    }

  private:
    std::unordered_map<K, V> _data;
};

}  // namespace cocos2d
