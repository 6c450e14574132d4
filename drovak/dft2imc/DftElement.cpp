/*
 * Stores a fault tree node whose inputs are appended as plain pointers, so they must outlive its
 * use.
 */
#include "drovak/dft2imc/DftElement.h"

#include <cassert>
#include <utility>

namespace drovak {

DftElement::DftElement(DftElementType type, std::string name, unsigned id, double rate)
    : mType(type), mName(std::move(name)), mId(id), mRate(rate) {}

void DftElement::addChild(DftElement* child) {
    assert(child != nullptr);
    mChildren.push_back(child);
}

}  // namespace drovak
