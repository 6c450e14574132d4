/*
 * Wraps decision-diagram nodes in C++ handles that hold a reference to their node, and forwards
 * the operators to the C functions. An operation first checks that its operands are not empty and
 * share a manager, then passes the raw result to a handle constructor, which turns a null result
 * into an error and takes the reference. Errors go to the handler stored in the manager. The
 * manager also counts its handles, so its tables outlive the Cudd object for as long as a handle
 * still uses them.
 */
#include "dd/Cudd.h"

#include <new>
#include <stdexcept>

namespace {

void defaultHandler(std::string message) { throw std::runtime_error(message); }

// A handler may return instead of throwing. The throw after it keeps the promise of noreturn, so
// callers can go on as if the checked condition held. It also covers a null manager or a null
// handler.
[[noreturn]] void reportError(DdManager* dd, const std::string& message) {
    if (dd != nullptr && dd->handler != nullptr) dd->handler(message);
    throw std::runtime_error(message);
}

std::string failureText(DdManager* dd) {
    switch (dd->errorCode) {
        case CUDD_MEMORY_OUT:
            return "Out of memory.";
        case CUDD_INVALID_ARG:
            return "Invalid argument.";
        default:
            // Also the text for a null result that left no error code behind.
            return "Unexpected decision-diagram error.";
    }
}

void checkResult(DdManager* dd, bool ok) {
    if (!ok) {
        // The text is built first because clearing resets the code it depends on. Clearing comes
        // before the report because the report does not return, and a code left behind would be
        // blamed on a later operation.
        const std::string text = failureText(dd);
        Cudd_ClearErrorCode(dd);
        reportError(dd, text);
    }
}

void checkResult(DdManager* dd, const DdNode* result) { checkResult(dd, result != nullptr); }

DdManager* managerOf(const DD& d) {
    // A handle that was moved from has no manager. Without a manager there is no handler to ask,
    // so this is thrown directly.
    if (d.manager() == nullptr) throw std::logic_error("Operation on an empty decision diagram.");
    return d.manager();
}

// Returns the manager shared by both operands. Either operand being empty is an error too, raised
// by managerOf.
DdManager* sameManager(const DD& a, const DD& b) {
    DdManager* dd = managerOf(a);
    if (managerOf(b) != dd) reportError(dd, "Operands come from different managers.");
    return dd;
}

// Nodes of two variable vectors of f's manager, for the exchange of variables.
template <typename Handle>
DdManager* swapOperands(const DD& f, const std::vector<Handle>& x, const std::vector<Handle>& y,
                        std::vector<DdNode*>& xs, std::vector<DdNode*>& ys) {
    DdManager* dd = managerOf(f);
    // Has to come before the loop, which indexes y with the positions of x.
    if (x.size() != y.size()) reportError(dd, "Variable vectors of different sizes.");
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Only raw pointers are collected, without references. The caller's handles in x and y
        // keep the nodes alive during the operation.
        xs.push_back(x[i].getNode());
        ys.push_back(y[i].getNode());
        sameManager(f, x[i]);
        sameManager(f, y[i]);
    }
    return dd;
}

}  // namespace

// ---- DD ----

DD::DD(DdManager* manager, DdNode* node) : mgr_(manager), node_(node) {
    // Checked before the reference is taken. If this throws, the handle does not come into being,
    // its destructor does not run, and the handle count stays correct.
    checkResult(manager, node);
    Cudd_Ref(node_);
    ++mgr_->handles;
}

DD::DD(const DD& from) : mgr_(from.mgr_), node_(from.node_) {
    // A copy of an empty handle is empty too and is not counted.
    if (node_ != nullptr) {
        Cudd_Ref(node_);
        ++mgr_->handles;
    }
}

// The reference and the place in the handle count pass to the new handle, so neither number
// changes. The source is emptied so that its destructor gives nothing back.
DD::DD(DD&& from) noexcept : mgr_(from.mgr_), node_(from.node_) {
    from.mgr_ = nullptr;
    from.node_ = nullptr;
}

DD::~DD() { release(); }

DD& DD::operator=(const DD& right) {
    if (right.node_ != nullptr) {
        Cudd_Ref(right.node_);
        ++right.mgr_->handles;
    }
    release();
    mgr_ = right.mgr_;
    node_ = right.node_;
    return *this;
}

DD& DD::operator=(DD&& right) noexcept {
    // Without this test, moving a handle onto itself would release the node and then read the
    // emptied fields.
    if (this != &right) {
        release();
        mgr_ = right.mgr_;
        node_ = right.node_;
        right.mgr_ = nullptr;
        right.node_ = nullptr;
    }
    return *this;
}

// Gives up the node and the place in the handle count, then empties the handle, so a second call
// does nothing.
void DD::release() noexcept {
    if (node_ == nullptr) return;
    // The node has to be given back while the manager still exists, as the next line may free it.
    Cudd_RecursiveDeref(mgr_, node_);
    // orphaned is set when the Cudd object was destroyed while handles remained. The last of them
    // then frees the manager.
    if (--mgr_->handles == 0 && mgr_->orphaned) Cudd_Quit(mgr_);
    node_ = nullptr;
    mgr_ = nullptr;
}

DdManager* DD::checkedManager() const { return managerOf(*this); }

DdManager* DD::checkSameManager(const DD& other) const { return sameManager(*this, other); }

void DD::checkReturnValue(const DdNode* result) const { checkResult(mgr_, result); }

// An empty handle has size 0 and is not an error here.
int DD::nodeCount() const { return node_ == nullptr ? 0 : Cudd_DagSize(node_); }

unsigned int DD::NodeReadIndex() const {
    // Called only for its check, which throws on an empty handle.
    checkedManager();
    return Cudd_NodeReadIndex(node_);
}

// ---- ABDD ----

double ABDD::CountMinterm(int nvars) const { return Cudd_CountMinterm(checkedManager(), node_, nvars); }

mpz_class ABDD::CountMintermExact(int nvars) const { return Cudd_CountMintermExact(checkedManager(), node_, nvars); }

// Compares node pointers, not structures, which is enough because equal functions of one manager
// share a node. Two empty handles are equal, and an empty one differs from a filled one without an
// error. Two filled handles of different managers are an error.
bool ABDD::operator==(const ABDD& other) const {
    if (mgr_ != nullptr && other.mgr_ != nullptr) checkSameManager(other);
    return mgr_ == other.mgr_ && node_ == other.node_;
}

// ---- BDD ----

BDD::BDD(const Cudd& manager, DdNode* bddNode) : ABDD(manager.getManager(), bddNode) {}

template <typename Op>
BDD BDD::apply(const BDD& other, Op op) const {
    DdManager* dd = checkSameManager(other);
    return BDD(dd, op(dd, node_, other.node_));
}

bool BDD::IsZero() const { return node_ == Cudd_ReadLogicZero(checkedManager()); }
bool BDD::IsOne() const { return node_ == Cudd_ReadOne(checkedManager()); }

// Negation only flips the mark on the pointer, so no nodes are made.
BDD BDD::operator!() const { return BDD(checkedManager(), Cudd_Not(node_)); }
BDD BDD::operator~() const { return BDD(checkedManager(), Cudd_Not(node_)); }
BDD BDD::operator*(const BDD& other) const { return apply(other, Cudd_bddAnd); }
// The product is complete in its own handle before this one gives up its old node, so the operand
// stays referenced during the operation. The other assigning operators work the same way.
BDD& BDD::operator*=(const BDD& other) { return *this = *this * other; }
BDD BDD::operator&(const BDD& other) const { return apply(other, Cudd_bddAnd); }
BDD& BDD::operator&=(const BDD& other) { return *this = *this & other; }
BDD BDD::operator+(const BDD& other) const { return apply(other, Cudd_bddOr); }
BDD& BDD::operator+=(const BDD& other) { return *this = *this + other; }
BDD BDD::operator|(const BDD& other) const { return apply(other, Cudd_bddOr); }
BDD& BDD::operator|=(const BDD& other) { return *this = *this | other; }
BDD BDD::operator^(const BDD& other) const { return apply(other, Cudd_bddXor); }
BDD& BDD::operator^=(const BDD& other) { return *this = *this ^ other; }

BDD BDD::operator-(const BDD& other) const {
    // The difference is true where this function holds and the other does not, that is f and !g.
    return apply(other, [](DdManager* dd, DdNode* f, DdNode* g) { return Cudd_bddAnd(dd, f, Cudd_Not(g)); });
}

BDD& BDD::operator-=(const BDD& other) { return *this = *this - other; }

// The order is implication, and it is only partial: for two different variables x and y, neither x
// <= y nor y <= x holds.
bool BDD::operator<=(const BDD& other) const { return Cudd_bddLeq(checkSameManager(other), node_, other.node_) != 0; }
bool BDD::operator>=(const BDD& other) const { return other <= *this; }
bool BDD::operator<(const BDD& other) const { return *this != other && *this <= other; }
bool BDD::operator>(const BDD& other) const { return *this != other && other <= *this; }

BDD BDD::Xor(const BDD& g) const { return apply(g, Cudd_bddXor); }
BDD BDD::Xnor(const BDD& g) const { return apply(g, Cudd_bddXnor); }

BDD BDD::Ite(const BDD& g, const BDD& h) const {
    DdManager* dd = checkSameManager(g);
    // Together with the line above this covers all three operands, as both compare with this
    // handle.
    checkSameManager(h);
    return BDD(dd, Cudd_bddIte(dd, node_, g.node_, h.node_));
}

BDD BDD::ExistAbstract(const BDD& cube) const { return apply(cube, Cudd_bddExistAbstract); }
BDD BDD::UnivAbstract(const BDD& cube) const { return apply(cube, Cudd_bddUnivAbstract); }

BDD BDD::AndAbstract(const BDD& g, const BDD& cube) const {
    DdManager* dd = checkSameManager(g);
    checkSameManager(cube);
    return BDD(dd, Cudd_bddAndAbstract(dd, node_, g.node_, cube.node_));
}

BDD BDD::Cofactor(const BDD& g) const { return apply(g, Cudd_Cofactor); }

// A bare pointer carries no length, so the array cannot be checked here. Its size is up to the
// caller.
BDD BDD::Permute(int* permut) const {
    DdManager* dd = checkedManager();
    return BDD(dd, Cudd_bddPermute(dd, node_, permut));
}

BDD BDD::SwapVariables(const std::vector<BDD>& x, const std::vector<BDD>& y) const {
    std::vector<DdNode*> xs, ys;
    DdManager* dd = swapOperands(*this, x, y, xs, ys);
    // swapOperands has made sure that both arrays have the length passed here.
    return BDD(dd, Cudd_bddSwapVariables(dd, node_, xs.data(), ys.data(), int(xs.size())));
}

ADD BDD::Add() const {
    DdManager* dd = checkedManager();
    return ADD(dd, Cudd_BddToAdd(dd, node_));
}

// ---- ADD ----

ADD::ADD(const Cudd& manager, DdNode* addNode) : ABDD(manager.getManager(), addNode) {}

// op is one of the leaf operators, such as Cudd_addPlus. Cudd_addApply carries it through both
// diagrams.
ADD ADD::apply(const ADD& other, DD_AOP op) const {
    DdManager* dd = checkSameManager(other);
    return ADD(dd, Cudd_addApply(dd, op, node_, other.node_));
}

// The zero of an ADD is the constant 0, a node of its own, while the zero of a BDD is the
// complement of one. The two tests therefore compare with different nodes.
bool ADD::IsZero() const { return node_ == Cudd_ReadZero(checkedManager()); }
bool ADD::IsOne() const { return node_ == Cudd_ReadOne(checkedManager()); }

ADD ADD::operator+(const ADD& other) const { return apply(other, Cudd_addPlus); }
ADD& ADD::operator+=(const ADD& other) { return *this = *this + other; }
ADD ADD::operator*(const ADD& other) const { return apply(other, Cudd_addTimes); }
ADD& ADD::operator*=(const ADD& other) { return *this = *this * other; }
ADD ADD::operator-(const ADD& other) const { return apply(other, Cudd_addMinus); }
ADD& ADD::operator-=(const ADD& other) { return *this = *this - other; }
// Not a negation of the values: leaves equal to zero become 1 and all others become 0.
ADD ADD::operator~() const { return Cmpl(); }

ADD ADD::Plus(const ADD& g) const { return apply(g, Cudd_addPlus); }
ADD ADD::Times(const ADD& g) const { return apply(g, Cudd_addTimes); }
ADD ADD::Minus(const ADD& g) const { return apply(g, Cudd_addMinus); }
ADD ADD::Maximum(const ADD& g) const { return apply(g, Cudd_addMaximum); }
ADD ADD::Minimum(const ADD& g) const { return apply(g, Cudd_addMinimum); }
ADD ADD::Cmpl() const {
    DdManager* dd = checkedManager();
    return ADD(dd, Cudd_addCmpl(dd, node_));
}

ADD ADD::Ite(const ADD& g, const ADD& h) const {
    DdManager* dd = checkSameManager(g);
    checkSameManager(h);
    return ADD(dd, Cudd_addIte(dd, node_, g.node_, h.node_));
}

BDD ADD::BddPattern() const {
    DdManager* dd = checkedManager();
    return BDD(dd, Cudd_addBddPattern(dd, node_));
}

// Leaves equal to value count as true here. In BddStrictThreshold they count as false.
BDD ADD::BddThreshold(CUDD_VALUE_TYPE value) const {
    DdManager* dd = checkedManager();
    return BDD(dd, Cudd_addBddThreshold(dd, node_, value));
}

BDD ADD::BddStrictThreshold(CUDD_VALUE_TYPE value) const {
    DdManager* dd = checkedManager();
    return BDD(dd, Cudd_addBddStrictThreshold(dd, node_, value));
}

ADD ADD::ExistAbstract(const ADD& cube) const {
    DdManager* dd = checkSameManager(cube);
    return ADD(dd, Cudd_addExistAbstract(dd, node_, cube.node_));
}

ADD ADD::MaxAbstract(const ADD& cube) const {
    DdManager* dd = checkSameManager(cube);
    DdNode* result = Cudd_addMaxAbstract(dd, node_, cube.node_);
    // Raises the error for a refused cube or a failed operation before a handle is built.
    checkReturnValue(result);
    return ADD(dd, result);
}

// Common part of the two product abstractions, which differ only in op. All three operands have to
// belong to one manager.
ADD ADD::abstractProduct(const ADD& g, const ADD& cube,
                         DdNode* (*op)(DdManager*, DdNode*, DdNode*, DdNode*)) const {
    DdManager* dd = checkSameManager(g);
    checkSameManager(cube);
    DdNode* result = op(dd, node_, g.node_, cube.node_);
    checkReturnValue(result);
    return ADD(dd, result);
}

// For f = x ? 2 : 3, g = x ? 4 : 5 and the cube x, the products are 8 and 15. The sum gives 23,
// and TimesMaxAbstract gives 15.
ADD ADD::TimesExistAbstract(const ADD& g, const ADD& cube) const {
    return abstractProduct(g, cube, Cudd_addTimesExistAbstract);
}

ADD ADD::TimesMaxAbstract(const ADD& g, const ADD& cube) const {
    return abstractProduct(g, cube, Cudd_addTimesMaxAbstract);
}

ADD ADD::Cofactor(const ADD& g) const {
    DdManager* dd = checkSameManager(g);
    return ADD(dd, Cudd_Cofactor(dd, node_, g.node_));
}

ADD ADD::Permute(int* permut) const {
    DdManager* dd = checkedManager();
    return ADD(dd, Cudd_addPermute(dd, node_, permut));
}

ADD ADD::SwapVariables(const std::vector<ADD>& x, const std::vector<ADD>& y) const {
    std::vector<DdNode*> xs, ys;
    DdManager* dd = swapOperands(*this, x, y, xs, ys);
    return ADD(dd, Cudd_addSwapVariables(dd, node_, xs.data(), ys.data(), int(xs.size())));
}

// ---- Cudd ----

Cudd::Cudd(unsigned int numVars, unsigned int numVarsZ, unsigned int numSlots, unsigned int cacheSize,
           unsigned long maxMemory) {
    // Thrown before the manager is made, so there is nothing to free.
    if (numVarsZ != 0) throw std::invalid_argument("ZDD variables are not supported.");
    mgr_ = Cudd_Init(numVars, 0, numSlots, cacheSize, maxMemory);
    // No handler is installed yet, so a failed start cannot go through reportError.
    if (mgr_ == nullptr) throw std::bad_alloc();
    mgr_->handler = defaultHandler;
}

// The Cudd object may be destroyed before its handles. With none left the manager is freed here,
// otherwise the flag leaves that to DD::release of the last handle.
Cudd::~Cudd() {
    // Handles still alive keep the tables; the last one releases them.
    if (mgr_->handles == 0) {
        Cudd_Quit(mgr_);
    } else {
        mgr_->orphaned = true;
    }
}

// Returns the previous handler so that a caller can put it back later. With a null handler
// reportError throws at once.
PFC Cudd::setHandler(PFC newHandler) const {
    PFC old = mgr_->handler;
    mgr_->handler = newHandler;
    return old;
}

PFC Cudd::getHandler() const { return mgr_->handler; }

void Cudd::checkReturnValue(const DdNode* result) const { checkResult(mgr_, result); }

// Any result other than expected is an error, whose text comes from the manager's error code.
void Cudd::checkReturnValue(int result, int expected) const { checkResult(mgr_, result == expected); }

// These factories leave the null check to the handle constructor, so a variable or constant that
// cannot be made raises an error instead of giving an empty handle.
BDD Cudd::bddVar() const { return BDD(mgr_, Cudd_bddNewVar(mgr_)); }
BDD Cudd::bddVar(int index) const { return BDD(mgr_, Cudd_bddIthVar(mgr_, index)); }
BDD Cudd::bddOne() const { return BDD(mgr_, Cudd_ReadOne(mgr_)); }
// The false constant of a BDD. addZero returns the number 0, which is a different node.
BDD Cudd::bddZero() const { return BDD(mgr_, Cudd_ReadLogicZero(mgr_)); }
ADD Cudd::addVar() const { return ADD(mgr_, Cudd_addNewVar(mgr_)); }
ADD Cudd::addVar(int index) const { return ADD(mgr_, Cudd_addIthVar(mgr_, index)); }
ADD Cudd::addOne() const { return ADD(mgr_, Cudd_ReadOne(mgr_)); }
ADD Cudd::addZero() const { return ADD(mgr_, Cudd_ReadZero(mgr_)); }
ADD Cudd::constant(CUDD_VALUE_TYPE c) const { return ADD(mgr_, Cudd_addConst(mgr_, c)); }
BDD Cudd::bddNewVarAtLevel(int level) const { return BDD(mgr_, Cudd_bddNewVarAtLevel(mgr_, level)); }
ADD Cudd::addNewVarAtLevel(int level) const { return ADD(mgr_, Cudd_addNewVarAtLevel(mgr_, level)); }

int Cudd::ReadSize() const { return Cudd_ReadSize(mgr_); }
int Cudd::ReadPerm(int index) const { return Cudd_ReadPerm(mgr_, index); }
int Cudd::ReadInvPerm(int level) const { return Cudd_ReadInvPerm(mgr_, level); }

// Const like the other members, because it changes the manager behind mgr_ and not this object.
void Cudd::ShuffleHeap(int* permutation) const { checkReturnValue(Cudd_ShuffleHeap(mgr_, permutation)); }

void Cudd::ReduceHeap(Cudd_ReorderingType heuristic, int minsize) const {
    checkReturnValue(Cudd_ReduceHeap(mgr_, heuristic, minsize));
}

void Cudd::AutodynEnable(Cudd_ReorderingType method) const {
    // Success is judged below by the error code alone, so a code left from an earlier operation
    // has to go first, or it would be reported as a failure of this call.
    Cudd_ClearErrorCode(mgr_);
    Cudd_AutodynEnable(mgr_, method);
    checkReturnValue(Cudd_ReadErrorCode(mgr_) == CUDD_NO_ERROR ? 1 : 0);
}

void Cudd::AutodynDisable() const { Cudd_AutodynDisable(mgr_); }

bool Cudd::ReorderingStatus(Cudd_ReorderingType* method) const { return Cudd_ReorderingStatus(mgr_, method) != 0; }

unsigned int Cudd::ReadReorderings() const { return Cudd_ReadReorderings(mgr_); }
unsigned int Cudd::ReadNextReordering() const { return Cudd_ReadNextReordering(mgr_); }
void Cudd::SetNextReordering(unsigned int next) const { Cudd_SetNextReordering(mgr_, next); }

int Cudd::AddHook(DD_HFP f, Cudd_HookType where) const {
    const int result = Cudd_AddHook(mgr_, f, where);
    // Any non-zero result is a success. It is reduced to 1 for the check but returned unchanged,
    // so a 2 passes and the caller still sees 2.
    checkReturnValue(result != 0 ? 1 : 0);
    return result;
}

// A zero result is returned and not raised as an error, unlike in AddHook, so the caller has to
// look at it.
int Cudd::RemoveHook(DD_HFP f, Cudd_HookType where) const { return Cudd_RemoveHook(mgr_, f, where); }
bool Cudd::IsInHook(DD_HFP f, Cudd_HookType where) const { return Cudd_IsInHook(mgr_, f, where) != 0; }

MtrNode* Cudd::MakeTreeNode(unsigned int low, unsigned int size, unsigned int type) const {
    MtrNode* node = Cudd_MakeTreeNode(mgr_, low, size, type);
    // This is not a DdNode, so the null test is turned into 1 or 0 for the integer form of the
    // check.
    checkReturnValue(node != nullptr ? 1 : 0);
    return node;
}

void Cudd::SetTree(MtrNode* tree) const { Cudd_SetTree(mgr_, tree); }
void Cudd::FreeTree() const { Cudd_FreeTree(mgr_); }
MtrNode* Cudd::ReadTree() const { return Cudd_ReadTree(mgr_); }

FILE* Cudd::ReadStderr() const { return Cudd_ReadStderr(mgr_); }
void Cudd::SetStderr(FILE* fp) const { Cudd_SetStderr(mgr_, fp); }

long Cudd::ReadNodeCount() const { return Cudd_ReadNodeCount(mgr_); }
double Cudd::ReadCacheLookUps() const { return Cudd_ReadCacheLookUps(mgr_); }
double Cudd::ReadCacheHits() const { return Cudd_ReadCacheHits(mgr_); }
void Cudd::SetMaxCacheHard(unsigned int mc) const { Cudd_SetMaxCacheHard(mgr_, mc); }
unsigned int Cudd::ReadMaxCacheHard() const { return Cudd_ReadMaxCacheHard(mgr_); }
long Cudd::ReadPeakNodeCount() const { return Cudd_ReadPeakNodeCount(mgr_); }
int Cudd::ReadPeakLiveNodeCount() const { return Cudd_ReadPeakLiveNodeCount(mgr_); }
int Cudd::ReadGarbageCollections() const { return Cudd_ReadGarbageCollections(mgr_); }
int Cudd::GarbageCollect() const { return cuddGarbageCollect(mgr_, 1); }

void Cudd::SetGcStress(bool everyOperation, unsigned int everyNthNode) const {
    Cudd_SetGcStress(mgr_, everyOperation ? 1 : 0, everyNthNode);
}
