#pragma once

#include <memory>
#include <vector>

namespace torvel {
namespace parser {

// Hands a list of owned objects to a syntax constructor that takes raw
// pointers over: the plain list, the objects released. The list is built
// before anything is released, so a failure leaves everything owned.
template <class Base, class T>
std::vector<Base*> releaseAll(std::vector<std::unique_ptr<T>>& owned) {
    std::vector<Base*> raw;
    raw.reserve(owned.size());
    for (const auto& element : owned) {
        raw.push_back(element.get());
    }
    for (auto& element : owned) {
        element.release();
    }
    return raw;
}

// What `read` makes of each element, in order.
template <class Element, class Read>
auto readEach(const std::vector<Element>& elements, const Read& read) {
    std::vector<decltype(read(elements.front()))> result;
    result.reserve(elements.size());
    for (const Element& element : elements) {
        result.push_back(read(element));
    }
    return result;
}

}  // namespace parser
}  // namespace torvel
