/*
 * Measures the document as it unfolds when references are followed, without unfolding it. A
 * depth-first walk keeps its own stack of frames in place of recursion, and a map records for each
 * element either that it is still on the current path or its finished totals. An element met again
 * while on the path is a cycle; one met after it is finished has its totals added without a second
 * visit. This is why exponentially large expansions can be counted in linear time.
 */
#include "torvel/algorithms/parser/ReferenceExpansion.h"

#include "torvel/algorithms/parser/XmlUtil.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvel {
namespace parser {

namespace {

using xercesc::DOMElement;

// What one element expands to: the levels below and including it, its
// elements, and how many of them are reached through references.
struct Expansion {
    std::size_t height = 0;
    std::uint64_t size = 0;
    std::uint64_t throughReferences = 0;
};

// Counts stop just above the limit, so sums cannot overflow.
constexpr std::uint64_t countCap = maxElementsThroughReferences + 1;

std::uint64_t capped(std::uint64_t count) { return std::min(count, countCap); }

void addChild(Expansion& sum, const Expansion& child, bool byReference) {
    // Height takes the tallest child while the counts add up.
    sum.height = std::max(sum.height, child.height);
    sum.size = capped(sum.size + child.size);
    // A child reached by reference counts with its whole expansion, otherwise only with the
    // references inside it. For a child of size 5 with 2 elements through references, this adds 5
    // or 2.
    sum.throughReferences = capped(sum.throughReferences + (byReference ? child.size : child.throughReferences));
}

// One open element of the walk: the child to look at next and the totals of the children finished
// so far.
struct Frame {
    const DOMElement* element;
    const DOMElement* nextChild;
    bool reachedByReference;
    Expansion children;
};

class ExpansionWalk {
public:
    explicit ExpansionWalk(const XmlContext& context) : mContext(context) {}

    void run(const DOMElement* root) {
        enter(root, false);
        while (!mPath.empty()) {
            Frame& top = mPath.back();
            if (top.nextChild == nullptr) {
                leave();
                continue;
            }
            const DOMElement* child = top.nextChild;
            // Must come before enter(), which grows mPath and may move the frames, leaving `top`
            // dangling. The walk goes on from the reference's own sibling, not from the target's.
            top.nextChild = util::firstElement(child->getNextSibling());
            const DOMElement* target = resolve(child);
            const bool byReference = target != child;
            const auto known = mState.find(target);
            if (known == mState.end()) {
                enter(target, byReference);
            } else if (known->second.onPath) {
                throw ZarnXmlCorruptedZarnException("XML reference to an element that encloses it: " +
                                                    util::transcode(child->getAttribute(objrefAttribute)));
            } else {
                // The path includes the parent, so the child's deepest level is path length plus
                // height: 990 open elements and a height of 10 reach level 1000 and pass, a height
                // of 11 is refused.
                if (mPath.size() + known->second.expansion.height > maxNestingDepth) {
                    refuseNestingDepth();
                }
                addChild(top.children, known->second.expansion, byReference);
            }
        }
    }

private:
    struct State {
        bool onPath;
        Expansion expansion;
    };

    const DOMElement* resolve(const DOMElement* element) const {
        if (element->getAttributeNode(objrefAttribute) == nullptr) {
            return element;
        }
        const DOMElement* target = mContext.find(util::transcode(element->getAttribute(objrefAttribute)));
        // An unresolved reference stands for itself, so run() treats it as a plain child.
        return target != nullptr ? target : element;
    }

    void enter(const DOMElement* element, bool byReference) {
        if (mPath.size() >= maxNestingDepth) {
            refuseNestingDepth();
        }
        mState[element] = State{true, Expansion()};
        mPath.push_back(Frame{element, util::firstElement(element->getFirstChild()), byReference, Expansion()});
    }

    void leave() {
        // Copied because pop_back destroys the frame.
        const Frame done = mPath.back();
        mPath.pop_back();
        // Adds the element itself: a leaf gets height 1 and size 1.
        const Expansion expansion{done.children.height + 1, capped(done.children.size + 1),
                                  done.children.throughReferences};
        if (expansion.throughReferences > maxElementsThroughReferences) {
            throw ZarnXmlCorruptedZarnException("XML references expand to more than " +
                                                std::to_string(maxElementsThroughReferences) + " elements");
        }
        // Clears the on-path mark, so later references reuse these totals instead of being taken
        // for a cycle.
        mState[done.element] = State{false, expansion};
        if (!mPath.empty()) {
            addChild(mPath.back().children, expansion, done.reachedByReference);
        }
    }

    const XmlContext& mContext;
    std::vector<Frame> mPath;
    std::unordered_map<const DOMElement*, State> mState;
};

}  // namespace

void refuseNestingDepth() {
    throw ZarnXmlCorruptedZarnException("XML elements nested deeper than " + std::to_string(maxNestingDepth) +
                                        " levels");
}

void checkReferenceExpansion(const DOMElement* root, const XmlContext& context) {
    if (root != nullptr) {
        ExpansionWalk(context).run(root);
    }
}

}  // namespace parser
}  // namespace torvel
