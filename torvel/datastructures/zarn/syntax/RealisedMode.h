#pragma once

#include "torvel/datastructures/zarn/syntax/Realisation.h"
#include "torvel/datastructures/zarn/syntax/TimeInterval.h"
#include "torvel/datastructures/zarn/syntax/ZarnModeType.h"

#include <ostream>
#include <string>
#include <vector>

namespace torvel {

class RealisedTrajectoryEquation;
class ZarnLinearExpression;

// One mode of one realised component. Mode values point to such records; a
// mode literal of the model is represented, until realisation, by a
// placeholder record carrying DUMMY_ID.
class RealisedMode : public Realisation {
public:
    // Id of placeholder modes; the ids counted by the model reader stay below.
    static constexpr unsigned int DUMMY_ID = 0xFFFFFFFFu;

    RealisedMode(unsigned int id, const std::string& name, const ZarnModeType& type);
    // Deletes the invariant and the trajectory equations it was given.
    ~RealisedMode() override;

    // The record owns raw pointers, so copying it would double-delete them.
    RealisedMode(const RealisedMode&) = delete;
    RealisedMode& operator=(const RealisedMode&) = delete;

    // Whether the invariant holds now; true without an invariant.
    bool invariantHolds() const;
    // When from now the invariant keeps holding as time passes; always
    // without an invariant. Updates the invariant's caches.
    TimeInterval invariantHoldsWhile() const;

    // "name: kind mode" and the invariant and equations, without ";".
    std::ostream& print(std::ostream& stream) const override;
    std::ostream& printInvariants(std::ostream& stream) const;

    bool isPlaceholder() const { return id == DUMMY_ID; }

    unsigned int id;
    std::string name;
    ZarnLinearExpression* invariant;  // owned once set; null when none
    std::vector<RealisedTrajectoryEquation*> trajectories;  // owned
    ZarnModeType type;
};

// " in modes (a: initial mode, b: mode)" with every mode as print writes it;
// nothing for an empty list.
std::ostream& operator<<(std::ostream& stream, const std::vector<const RealisedMode*>& modes);

}  // namespace torvel
