#pragma once

#include <vector>

namespace torvel {

// Helpers for the syntax elements that keep the elements they are given in
// maps by name and drop those whose name repeats.
//
// A constructor first enters every element it was given, then names and
// deletes those that its maps did not keep. Until that last step every given
// element is either in a map or untouched, so a constructor that fails
// before it can delete everything it was given, exactly once.

// Whether `element` is not the one that `map` keeps under its key. `key`
// returns a reference to the element's name, so the test allocates nothing.
template <class Map, class Element, class Key>
bool isUnstored(const Map& map, const Element* element, const Key& key) {
    const auto found = map.find(key(element));
    return found == map.end() || found->second != element;
}

// Reports through `warn` each given element that `map` did not keep.
template <class Map, class Element, class Key, class Warn>
void warnUnstored(const Map& map, const std::vector<Element*>& given, const Key& key, const Warn& warn) {
    for (const Element* element : given) {
        if (isUnstored(map, element, key)) {
            warn(*element);
        }
    }
}

// Deletes each given element that `map` did not keep; throws nothing.
template <class Map, class Element, class Key>
void deleteUnstored(const Map& map, const std::vector<Element*>& given, const Key& key) {
    for (Element* element : given) {
        if (isUnstored(map, element, key)) {
            delete element;
        }
    }
}

// Both steps for one map: only `warn` may throw, before any deletion.
template <class Map, class Element, class Key, class Warn>
void dropUnstored(const Map& map, const std::vector<Element*>& given, const Key& key, const Warn& warn) {
    warnUnstored(map, given, key, warn);
    deleteUnstored(map, given, key);
}

// Enters every element under its key; the first of a key stays.
template <class Map, class Element, class Key>
void storeFirstOfName(Map& map, const std::vector<Element*>& given, const Key& key) {
    for (Element* element : given) {
        map.emplace(key(element), element);
    }
}

// Enters every element under its key; the last of a key stays.
template <class Map, class Element, class Key>
void storeLastOfName(Map& map, const std::vector<Element*>& given, const Key& key) {
    for (Element* element : given) {
        map.insert_or_assign(key(element), element);
    }
}

}  // namespace torvel
