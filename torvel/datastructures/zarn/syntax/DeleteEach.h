#pragma once

#include <vector>

namespace torvel {

// Deletes every element of a list of owned raw pointers.
template <class Element>
void deleteEach(const std::vector<Element*>& elements) {
    for (Element* element : elements) {
        delete element;
    }
}

}  // namespace torvel
