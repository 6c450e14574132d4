#pragma once

#include <memory>
#include <vector>

namespace torvel {

// Helpers for the lists of owned raw pointers that model elements keep.

// Appends an element to the list that owns it; the element is deleted when
// the list cannot take it.
template <class Element>
void adopt(std::vector<Element*>& owner, Element* element) {
    std::unique_ptr<Element> guard(element);
    owner.push_back(element);
    guard.release();
}

// Hands owned elements over as the raw list that a new owner takes. The
// list is made before anything is released, so that a failure leaves every
// element with its first owner.
template <class Element>
std::vector<Element*> releaseAll(std::vector<std::unique_ptr<Element>>& owned) {
    std::vector<Element*> raw;
    raw.reserve(owned.size());
    for (const auto& element : owned) {
        raw.push_back(element.get());
    }
    for (auto& element : owned) {
        element.release();
    }
    return raw;
}

}  // namespace torvel
