// An ordered container of engine objects that holds one reference to each element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {

// Pairs every stored pointer with one retain, given back by release when the element leaves.
// Copying retains the elements again, while moves and swaps hand the list over with its references
// and leave the counts alone. Elements must not be null, since they are retained without a check.
// Removal takes the pointer out of the list before releasing it, because the release may destroy
// the object and run code that looks at this vector.
template <class T>
class Vector {
    static_assert(std::is_pointer<T>::value, "Vector holds pointers to Ref subclasses");

  public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(std::size_t capacity) { _data.reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    // The moved-from list is left empty, so the other vector's destructor releases nothing.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}
    ~Vector() { clear(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // The copy retains the new elements before the old ones are released at the end of
            // this block, so an object in both lists stays alive.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            // The current elements must be released first; the move below would discard their
            // pointers with the references still counted.
            clear();
            _data = std::move(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    std::size_t capacity() const { return _data.capacity(); }
    void reserve(std::size_t n) { _data.reserve(n); }

    // Throws std::out_of_range for a bad index, whereas front() and back() require a non-empty
    // vector.
    T at(std::size_t index) const { return _data.at(index); }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }
    // Index of the first occurrence, or -1.
    std::ptrdiff_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }

    void pushBack(T object) {
        object->retain();
        _data.push_back(object);
    }
    void pushBack(const Vector& other) {
        for (T object : other._data) {
            pushBack(object);
        }
    }
    void insert(std::size_t index, T object) {
        object->retain();
        // An index equal to size() appends.
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
    }
    void replace(std::size_t index, T object) {
        // Retained before the release so that replacing an element with itself cannot destroy it.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }
    void popBack() {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    iterator erase(iterator position) {
        // Read out first, because erasing invalidates position.
        T object = *position;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }
    iterator erase(std::size_t index) { return erase(_data.begin() + static_cast<std::ptrdiff_t>(index)); }
    // Removes the first occurrence (every occurrence with removeAll).
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            std::size_t n = 0;
            auto it = std::remove(_data.begin(), _data.end(), object);
            // std::remove shifts the kept elements forward and returns their new end, so the
            // distance to the old end is the number of references to give back. Removing A from
            // {A, B, A} keeps B and gives n = 2. It must be counted before the erase shortens the
            // list.
            n = static_cast<std::size_t>(_data.end() - it);
            _data.erase(it, _data.end());
            for (std::size_t i = 0; i < n; ++i) {
                object->release();
            }
        } else {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end()) {
                erase(it);
            }
        }
    }
    void clear() {
        // Release from a moved-out list so that destructors may touch this vector safely.
        std::vector<T> old;
        old.swap(_data);
        for (T object : old) {
            object->release();
        }
        // Skipped when a destructor added elements during the releases, since swapping would lose
        // them.
        if (_data.empty()) {
            // These pointers are already released and must not return to _data with the storage.
            old.clear();
            _data.swap(old);  // keep the capacity
        }
    }
    void swap(Vector& other) { _data.swap(other._data); }
    // Neither index is checked; both must be below size().
    void swap(std::size_t a, std::size_t b) { std::swap(_data[a], _data[b]); }

    // The plain list, for sorting in place: the references stay with their elements.
    std::vector<T>& data() { return _data; }
    const std::vector<T>& data() const { return _data; }

  private:
    // Gives a freshly copied pointer list its own references; calling it on a list that already
    // holds them would leak.
    void retainAll() {
        for (T object : _data) {
            object->retain();
        }
    }
    std::vector<T> _data;
};

}  // namespace cocos2d
