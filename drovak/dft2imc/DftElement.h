#ifndef DROVAK_DFT2IMC_DFTELEMENT_H
#define DROVAK_DFT2IMC_DFTELEMENT_H

// One element of a dynamic fault tree: a basic event with its failure rate
// or a gate over its inputs. Elements form a graph: an element may be the
// input of several gates.

#include <string>
#include <vector>

namespace drovak {

enum DftElementType {
    DFT_BASIC_EVENT = 0,
    DFT_NULL_GATE = 1,
    DFT_OR_GATE = 2,
    DFT_AND_GATE = 3,
    DFT_PAND_GATE = 4
};

class DftElement {
public:
    // Starts without inputs. Gates have the rate 0.
    DftElement(DftElementType type, std::string name, unsigned id, double rate);

    DftElementType getType() const { return mType; }
    bool isGate() const { return mType != DFT_BASIC_EVENT; }
    const std::string& getName() const { return mName; }
    // Ids are dense from 0, the top element of a tree having 0.
    unsigned getId() const { return mId; }
    double getRate() const { return mRate; }
    // The inputs in document order; not owned.
    const std::vector<DftElement*>& getChildren() const { return mChildren; }

    void addChild(DftElement* child);

private:
    DftElementType mType;
    std::string mName;
    unsigned mId;
    double mRate;
    std::vector<DftElement*> mChildren;
};

}  // namespace drovak

#endif
