/*
 * Defines the benchmark models as recipes: each model function returns a name with closures that
 * build the components, the path formula and the strategy afresh on every call. The closures share
 * no mutable state, so a caller may run them repeatedly and in any order, once per worker set-up
 * or estimate. Formulas address components and ports by the names that the build closure gives
 * them, so the two must change together.
 */
#include "SimulatorBenchModels.h"

#include "torvel/algorithms/simulators/strategies/AsapStrat.h"
#include "torvel/algorithms/simulators/strategies/ProgressiveStrat.h"

#include "TestFormulas.h"
#include "Uniformisation.h"

#include <string>

namespace simulatorbench {

using namespace testmodel;
using namespace testformula;

namespace {

// Each call allocates a new prototype, which the caller must delete or hand on.
torvel::SimulationStrategy* asap() { return new torvel::AsapStrat; }
torvel::SimulationStrategy* progressive() { return new torvel::ProgressiveStrat; }

// Gives "u3" for "u" and 3. Subcomponents are declared and later referred to through it, so both
// sides must use the same prefix and index.
std::string numbered(const char* prefix, int index) { return prefix + std::to_string(index); }

}  // namespace

BenchModel tenComponents() {
    auto build = [](ModelBuilder& model) {
        // Both transitions set the port, so it is 1 exactly while the unit is in mode down, and
        // the ports can be summed to count failures.
        model.component("Unit")
            .errorPort("fail", 0.1)
            .errorPort("repair", 1.0)
            .outDataPort(ZarnIntTag, "down", 0)
            .initialMode("up")
            .mode("down")
            .transition("up", "down", on("fail").then(intVar("down"), 1))
            .transition("down", "up", on("repair").then(intVar("down"), 0));
        ComponentBuilder& system = model.component("System").initialMode("on");
        for (int i = 0; i < 10; ++i) {
            system.subcomponent(numbered("u", i), "Unit");
        }
    };
    auto property = [] {
        // The sum starts with u0, hence the loop from 1; it ranges from 0 to 10.
        Expr down = intVar("u0.down");
        for (int i = 1; i < 10; ++i) {
            down = std::move(down) + intVar(numbered("u", i) + ".down");
        }
        return until(tt(), prop(std::move(down) >= 3), 0, 10);
    };
    return {"ten components", build, property, asap};
}

double tenComponentsExact() {
    // The number of components down, 0 to 3, with 3 made absorbing.
    std::vector<std::vector<double>> rates(4, std::vector<double>(4, 0.0));
    // Row 3 stays zero because the formula asks whether three were ever down by time 10; repairs
    // out of that state would lose runs that had already reached it. With 2 down, 8 units can
    // still fail, giving 0.8 towards state 3, and 2 repairs give 2.0 back to state 1.
    for (int down = 0; down < 3; ++down) {
        rates[down][down + 1] = (10 - down) * 0.1;
        if (down > 0) {
            rates[down][down - 1] = down * 1.0;
        }
    }
    return testsupport::transientDistribution(rates, {1.0, 0.0, 0.0, 0.0}, 10.0)[3];
}

BenchModel singleErrorPort() {
    auto build = [](ModelBuilder& model) {
        model.component("Part").errorPort("fail", 1.0).initialMode("ok").mode("failed").transition("ok", "failed",
                                                                                                    on("fail"));
    };
    // The exact value is 1 - exp(-1), about 0.632, a quick check on the estimate.
    auto property = [] { return until(tt(), inMode("failed"), 0, 1); };
    return {"single error port", build, property, asap};
}

// Needs a length of at least 1, since the formula names the last link by length - 1.
BenchModel chain(int length) {
    auto build = [length](ModelBuilder& model) {
        model.component("Link")
            .errorPort("fail", 0.1)
            .errorPort("repair", 1.0)
            .inEventPort("hit")
            .inDataPort(ZarnIntTag, "in", 0)
            .outDataPort(ZarnIntTag, "level", 0)
            .initialMode("up")
            .mode("down")
            .transition("up", "down", on("fail"))
            .transition("up", "down", on("hit"))
            .transition("down", "up", on("repair"))
            .flow(intVar("level"), intVar("in") + 1, {"up"});
        ComponentBuilder& line = model.component("Line").initialMode("on");
        for (int i = 0; i < length; ++i) {
            line.subcomponent(numbered("l", i), "Link");
            // The first link has no predecessor, so its "in" keeps the default 0. With all links
            // up, l0 has level 1 and l9 level 10. Only "fail" is connected onward, not "hit", so a
            // failure is passed to the direct neighbour alone.
            if (i > 0) {
                line.eventConnection(numbered("l", i - 1) + ".fail", numbered("l", i) + ".hit");
                line.dataConnection(numbered("l", i - 1) + ".level", numbered("l", i) + ".in");
            }
        }
    };
    auto property = [length] { return until(tt(), inMode("down", numbered("l", length - 1)), 0, 5); };
    return {"chain of " + std::to_string(length), build, property, asap};
}

BenchModel clocks(bool underProgressive) {
    auto build = [](ModelBuilder& model) {
        model.component("Timer")
            .clock("c")
            .errorPort("fail", 0.05)
            .initialMode("idle", guard(clockVar("c"), "<=", 2))
            .mode("busy", guard(clockVar("c"), "<=", 3))
            .mode("broken")
            .transition("idle", "busy", when(guard(clockVar("c"), ">=", 1)).then(clockVar("c"), 0.0))
            .transition("busy", "idle", when(guard(clockVar("c"), ">=", 2)).then(clockVar("c"), 0.0))
            .transition("busy", "broken", on("fail"));
        ComponentBuilder& plant = model.component("Plant").initialMode("on");
        for (int i = 0; i < 5; ++i) {
            plant.subcomponent(numbered("t", i), "Timer");
        }
    };
    auto property = [] {
        CSLStateFormula* broken = inMode("broken", "t0");
        for (int i = 1; i < 5; ++i) {
            broken = binary<CSLOr>(broken, inMode("broken", numbered("t", i)));
        }
        return until(tt(), broken, 0, 20);
    };
    // Only the strategy and the name differ; the name must stay distinct because models are looked
    // up by it.
    if (underProgressive) {
        return {"clocks, progressive", build, property, progressive};
    }
    return {"clocks, asap", build, property, asap};
}

BenchModel chainedFlows() {
    auto build = [](ModelBuilder& model) {
        ComponentBuilder& counter = model.component("Counter").errorPort("tick", 1.0).data(ZarnIntTag, "d0", 0);
        for (int i = 1; i <= 100; ++i) {
            counter.data(ZarnIntTag, numbered("d", i), 0);
        }
        counter.initialMode("run").transition("run", "run", on("tick").then(intVar("d0"), intVar("d0") + 1));
        // Each flow adds 1 to its predecessor, so d100 equals d0 + 100 and one tick changes the
        // whole chain. The bound of 110 is therefore met at the tenth tick.
        for (int i = 1; i <= 100; ++i) {
            counter.flow(intVar(numbered("d", i)), intVar(numbered("d", i - 1)) + 1);
        }
    };
    auto property = [] { return until(tt(), prop(intVar("d100") >= 110), 0, 10); };
    return {"100 chained flows", build, property, asap};
}

// The order matters to the benchmark program: it takes the first two entries for the thread
// estimates and compares the first with tenComponentsExact.
std::vector<BenchModel> allModels() {
    return {tenComponents(), singleErrorPort(), chain(10), chain(25),   chain(50),
            clocks(false),   clocks(true),      chainedFlows()};
}

}  // namespace simulatorbench
