#ifndef TRELKIN_GENERICBISIMULATION_H
#define TRELKIN_GENERICBISIMULATION_H

// Root of the bisimulation templates: the bisimulation's own copy of the
// system, cubes and equality relations over the state-shaped variable
// vectors S (varS), T (varT) and X (varX), renaming between them,
// composition of relations over (S, T), the reflexive-transitive closure of
// the internal steps, the variable group tree and dynamic reordering.
//
// The templates are defined in the .cpp files and instantiated there for
// the systems in use (see WeakStochasticBisimulation.h).

#include "trelkin-1.5/src/IMC.h"

#include "dd/Cudd.h"

#include <string>

namespace trelkin {

enum ClosureAlgorithm : unsigned {
    CLOSURE_LINEAR = 0,
    CLOSURE_QUADRATIC = 1,
    CLOSURE_RECURSIVE = 2
};

// Hooks around every reordering of a manager; they report only when
// options::verbosity is not 0 and always let the reordering go on.
int ReorderStart(DdManager* manager, const char* text, void* method);
int ReorderEnd(DdManager* manager, const char* text, void* startTime);

namespace internal {
// Node count of the manager when the running reordering started.
extern unsigned nodes_before;
}  // namespace internal

template <typename System, typename Partition>
class GenericBisimulation {
public:
    typedef System SystemType;

    // Installs the hooks and the variable group tree on the system's
    // manager. S, T, X and varK have one length; S, T and X fill the top
    // levels, each triple S_i, T_i, X_i on three consecutive levels.
    explicit GenericBisimulation(const System& system);
    GenericBisimulation(const GenericBisimulation&) = delete;
    GenericBisimulation& operator=(const GenericBisimulation&) = delete;
    virtual ~GenericBisimulation();

    virtual void enableDynReorder();
    virtual void disableDynReorder();
    virtual void computeBisimulation() = 0;
    virtual void minimize() = 0;
    virtual std::string getType() const = 0;

    void setVerbosity(unsigned verbosity);
    // Used by a closure not computed yet.
    void setClosureAlgorithm(ClosureAlgorithm algorithm);

    Partition getPartition() const;
    System getSystem() const;

    // f with S replaced by T (f must not depend on T), T by X, S by X.
    BDD renameST(const BDD& f) const;
    BDD renameTX(const BDD& f) const;
    BDD renameSX(const BDD& f) const;
    // The pairs (s, t) with a(s, x) and b(x, t) for some x.
    BDD andExists(const BDD& a, const BDD& b) const;

    // The closure of the internal steps, computed once.
    void computeTauClosure();
    // Reflexive (on every encoding) and transitive closure of R over (S, T)
    // with the selected algorithm.
    BDD computeClosure(const BDD& R) const;
    BDD computeClosure_linear(const BDD& R) const;
    BDD computeClosure_quadratic(const BDD& R) const;
    BDD computeClosure_recursive(const BDD& R) const;

protected:
    System system;
    Partition partition;
    Cudd* manager;
    unsigned verbosity = 0;
    ClosureAlgorithm closureAlgorithm = CLOSURE_LINEAR;
    bool dynReorder = false;
    BDD tauClosure;
    std::size_t n;
    BDD cubeS, cubeT, cubeX, cubeA;
    BDD eqST, eqTX, eqSX;

    // Automatic reordering off while node addresses are held; back on
    // afterwards only when dynamic reordering is enabled.
    void pauseReordering() const;
    void resumeReordering() const;

private:
    void prepareGroupSifting() const;
};

}  // namespace trelkin

#endif
