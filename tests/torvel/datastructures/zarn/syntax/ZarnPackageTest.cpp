/*
 * Exercises the path from single model parts to a whole specification: ZarnPartsConstructor
 * creates ports, ZarnPackageConstructor files declarations and implementations into the public or
 * private section of a package, and ZarnSpecification takes over the packages and binds
 * subcomponents to implementations. A declaration has to be added before its implementations,
 * because these are built from the declaration looked up in the builder. Much of the checking
 * concerns ownership, using ports and values that count their own destruction, and the messages
 * thrown or logged when a part is rejected or dropped.
 */
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnPartsConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"

#include "LogCapture.h"
#include "ModelTestParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace torvel;
using testparts::CountedPort;
using testparts::CountedValue;
using testparts::ImplementationParts;
using testparts::newImplementation;
using testsupport::printed;

namespace {

// Runs the call and hands back the text of the std::invalid_argument it throws, so a test can
// compare the full message in one expectation.
template <class Call>
std::string invalidArgument(const Call& call) {
    return testsupport::thrownMessage<std::invalid_argument>(call);
}

// A final newline does not produce an extra empty entry, since getline finds nothing left to read
// after it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The full banner line is two dashes and 60 '#'; header lines share these 60 characters between
// the fill and the text.
const std::string kFrame = "--" + std::string(60, '#');

// A package builder with the declaration `type` in the current section and
// one implementation `impl` of it per entry of `implementations`.
void addType(ZarnPackageConstructor& builder, const std::string& type, const std::vector<std::string>& implementations,
             const std::vector<ZarnSubComponent*>& subcomponents = {}) {
    builder.addDeclaration(new ZarnComponentDeclaration(type, CategorySystem, {}));
    for (const std::string& name : implementations) {
        ImplementationParts parts;
        // The subcomponents go to the first implementation alone, since the same pointers must not
        // end up in two owners. front() is evaluated inside the loop and so is not reached for an
        // empty list.
        parts.subcomponents = name == implementations.front() ? subcomponents : std::vector<ZarnSubComponent*>();
        builder.addImplementation(newImplementation(name, builder.getDeclarationFromCurrentPackage(type), parts));
    }
}

TEST(ZarnPackageTest, EmptyPackagePrintsBannersAndPublicLineOnly) {
    // " PACKAGE P " takes 11 of the 60 characters and leaves 49, split into 25 on the left and 24
    // on the right. " END PACKAGE P " takes 15 and leaves 45, split into 23 and 22. An odd
    // remainder puts the extra '#' on the left.
    const ZarnPackage package("P");
    EXPECT_EQ(printed(package), kFrame + "\n" +                                                   //
                                    "--" + std::string(25, '#') + " PACKAGE P " + std::string(24, '#') + "\n" +
                                    kFrame + "\n" +                                               //
                                    "package P\npublic\nend P;\n" +                               //
                                    kFrame + "\n" +                                               //
                                    "--" + std::string(23, '#') + " END PACKAGE P " + std::string(22, '#') + "\n" +
                                    kFrame + "\n");
}

TEST(ZarnPackageTest, BannerOfALongNameHasNoNegativeFill) {
    // The opening header has 57 characters and gets 2 and 1 '#'; the closing
    // one has 61, more than the banner holds, and gets none.
    const std::string name(47, 'n');
    // The 57 characters are 9 for " PACKAGE ", 47 for the name and 1 for the final space, leaving
    // 3 for the fill. The closing header is 4 longer, so its remainder of -1 must count as zero.
    const std::vector<std::string> lines = linesOf(printed(ZarnPackage(name)));
    // Nine lines are three of opening banner, the package, public and end lines, and three of
    // closing banner; the headers are therefore at index 1 and 7.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "--## PACKAGE " + name + " #");
    EXPECT_EQ(lines[7], "-- END PACKAGE " + name + " ");
}

TEST(ZarnPackageTest, LookupsPreferThePublicSection) {
    ZarnPackageConstructor builder("P");
    // The builder does not delete the package it creates, so the test has to own it as long as no
    // specification takes it.
    const std::unique_ptr<ZarnPackage> package(builder.package);
    EXPECT_FALSE(builder.privateSection);
    addType(builder, "T", {"impl"});
    addType(builder, "Z", {"impl"});
    builder.privateSection = true;
    // The lookup inside addType finds the public T even while the private section is current, so
    // this private T.impl is built from the public declaration.
    addType(builder, "T", {"impl"});
    addType(builder, "A", {"impl"});

    EXPECT_EQ(package->publicDeclarations.size(), 2u);
    EXPECT_EQ(package->privateDeclarations.size(), 2u);
    EXPECT_EQ(package->findDeclaration("T"), package->publicDeclarations.at("T"));
    EXPECT_EQ(package->findDeclaration("A"), package->privateDeclarations.at("A"));
    // The current section is still private here, which shows that the builder's lookup also
    // prefers the public declaration.
    EXPECT_EQ(builder.getDeclarationFromCurrentPackage("T"), package->publicDeclarations.at("T"));
    EXPECT_EQ(package->findImplementation("T.impl"), package->publicImplementations.at("T.impl"));
    EXPECT_EQ(package->findImplementation("A.impl"), package->privateImplementations.at("A.impl"));

    const std::vector<ZarnComponentDeclaration*> declarations = package->declarations();
    ASSERT_EQ(declarations.size(), 4u);
    // The public section comes first and names are sorted within each section: T and Z, then A and
    // T. Sorting across both sections would give a different string.
    EXPECT_EQ(declarations[0]->name + declarations[1]->name + declarations[2]->name + declarations[3]->name, "TZAT");
    EXPECT_EQ(declarations[2], package->privateDeclarations.at("A"));
    // Implementations follow the same order, public before private and by name inside each
    // section.
    const std::vector<ZarnComponentImplementation*> implementations = package->implementations();
    ASSERT_EQ(implementations.size(), 4u);
    EXPECT_EQ(implementations[0], package->publicImplementations.at("T.impl"));
    EXPECT_EQ(implementations[1], package->publicImplementations.at("Z.impl"));
    EXPECT_EQ(implementations[2], package->privateImplementations.at("A.impl"));
    EXPECT_EQ(implementations[3], package->privateImplementations.at("T.impl"));
}

TEST(ZarnPackageTest, LookupErrors) {
    ZarnPackageConstructor builder("P");
    const std::unique_ptr<ZarnPackage> package(builder.package);
    addType(builder, "One", {"impl"});
    addType(builder, "Two", {"a"});
    builder.privateSection = true;
    // The second Two is private, so its implementations a and b lie in different sections. The
    // lookup by type has to count across both to find it ambiguous.
    addType(builder, "Two", {"b"});
    // A declaration without implementations gets its own message, distinct from the one for
    // several implementations.
    addType(builder, "None", {});

    EXPECT_EQ(package->findImplementationByType("One"), package->findImplementation("One.impl"));
    EXPECT_EQ(invalidArgument([&] { package->findDeclaration("Three"); }),
              "No declaration with name Three in this package.");
    // The builder reports an unknown declaration with the same text as the package itself.
    EXPECT_EQ(invalidArgument([&] { builder.getDeclarationFromCurrentPackage("Three"); }),
              "No declaration with name Three in this package.");
    EXPECT_EQ(invalidArgument([&] { package->findImplementation("One.fast"); }),
              "No implementation with name One.fast in this package.");
    EXPECT_EQ(invalidArgument([&] { package->findImplementationByType("Two"); }),
              "Declaration Two has multiple implementations.");
    EXPECT_EQ(invalidArgument([&] { package->findImplementationByType("None"); }),
              "No single implementation of type None in this package.");
}

TEST(ZarnPackageTest, KeepsTheFirstElementOfANameInEachSection) {
    // Counts destroyed ports; each declaration below carries one, so the number tells how many
    // declarations have been deleted so far.
    int destroyed = 0;
    testsupport::LogCapture log("root.syntax");
    {
        ZarnPackage package("P");
        auto* first = new ZarnComponentDeclaration("T", CategorySystem, {new CountedPort(1, "p", &destroyed)});
        package.addPublicDeclaration(first);
        package.addPublicDeclaration(new ZarnComponentDeclaration("T", CategoryBus, {new CountedPort(2, "p", &destroyed)}));
        package.addPrivateDeclaration(new ZarnComponentDeclaration("T", CategoryBus, {new CountedPort(3, "p", &destroyed)}));
        package.addPrivateDeclaration(new ZarnComponentDeclaration("T", CategoryBus, {new CountedPort(4, "p", &destroyed)}));
        // Ports 2 and 4 went with the two dropped declarations, which are deleted at once. Ports 1
        // and 3 remain, because the same name may appear once in each section.
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(package.publicDeclarations.at("T"), first);
        // The id tells the private declarations apart: 3 belongs to the one added first.
        EXPECT_EQ(package.privateDeclarations.at("T")->featureByName("p")->id, 3u);

        auto* implementation = newImplementation("impl", first);
        package.addPublicImplementation(implementation);
        package.addPublicImplementation(newImplementation("impl", first));
        package.addPrivateImplementation(newImplementation("impl", first));
        package.addPrivateImplementation(newImplementation("impl", first));
        // Implementations are keyed by type and implementation name, so "impl" of T is stored as
        // "T.impl", and again the first one added stays.
        EXPECT_EQ(package.publicImplementations.at("T.impl"), implementation);
        EXPECT_EQ(package.privateImplementations.size(), 1u);
        // The messages come in the order of the calls, and each names the section in which the
        // clash occurred.
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{
                      "Dropped public declaration T of package P: an earlier one in the same section has the same name",
                      "Dropped private declaration T of package P: an earlier one in the same section has the same name",
                      "Dropped public implementation T.impl of package P: an earlier one in the same section has the same name",
                      "Dropped private implementation T.impl of package P: an earlier one in the same section has the same name"}));
    }
    // Leaving the scope deletes the package together with the two declarations it kept, which
    // brings the count from 2 to 4.
    EXPECT_EQ(destroyed, 4);
}

TEST(ZarnSpecificationTest, KeepsTheFirstPackageOfAName) {
    testsupport::LogCapture log("root.syntax");
    auto* first = new ZarnPackage("P");
    // The specification takes ownership of all three packages, including the second P that it
    // drops.
    const ZarnSpecification specification({first, new ZarnPackage("P"), new ZarnPackage("Q")});
    EXPECT_EQ(specification.packages.size(), 2u);
    EXPECT_EQ(specification.packages.at("P"), first);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WARN Dropped package P: an earlier package has the same name"});
}

// An empty package list is valid input: construction succeeds, there is no root and nothing is
// printed.
TEST(ZarnSpecificationTest, WithoutPackagesHasNoRootCandidate) {
    const ZarnSpecification specification({});
    EXPECT_TRUE(specification.findRootCandidates().empty());
    EXPECT_EQ(printed(specification), "");
}

TEST(ZarnSpecificationTest, BindsATypeNameInTheOwnPackage) {
    ZarnPackageConstructor builder("P");
    addType(builder, "B", {"impl"});
    // The specifier "B" names neither a package nor an implementation. It is looked up in the
    // package of the component using it, and works because B has exactly one implementation there.
    addType(builder, "A", {"impl"}, {new ZarnSubComponent(1, "b", "B", {}, {})});
    // Binding happens while the specification is constructed, so the implementation pointer of the
    // subcomponent is read after this line. The specification also owns the package from here on,
    // which is why no unique_ptr holds it.
    const ZarnSpecification specification({builder.package});

    const ZarnComponentImplementation* a = builder.package->findImplementation("A.impl");
    const ZarnComponentImplementation* b = builder.package->findImplementation("B.impl");
    EXPECT_EQ(a->subcomponents.at("b")->implementation, b);
    // B.impl is used as a subcomponent of A.impl and so is no root candidate; A.impl is used by
    // nothing.
    EXPECT_EQ(specification.findRootCandidates(), std::set<const ZarnComponentImplementation*>{a});
}

TEST(ZarnSpecificationTest, UnresolvableSpecifiersFailTheConstructionAndDeleteThePackages) {
    struct Row {
        const char* specifier;
        const char* message;
    };
    // Each row fails at another step: B is declared without an implementation, Lib is not a
    // package, T has no implementation called fast, and T alone is ambiguous between one and two.
    const Row rows[] = {
        {"B", "No single implementation of type B in this package."},
        {"Lib::B", "No package with name Lib in this specification."},
        {"Other::T.fast", "No implementation with name T.fast in this package."},
        {"Other::T", "Declaration T has multiple implementations."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.specifier);
        // One counted port sits in each package, so a count of 2 means that both were deleted, not
        // just the one with the faulty specifier.
        int destroyed = 0;
        ZarnPackageConstructor own("P");
        own.addDeclaration(new ZarnComponentDeclaration("B", CategorySystem, {new CountedPort(1, "p", &destroyed)}));
        addType(own, "A", {"impl"}, {new ZarnSubComponent(1, "b", row.specifier, {}, {})});
        ZarnPackageConstructor other("Other");
        other.addDeclaration(new ZarnComponentDeclaration("U", CategorySystem, {new CountedPort(2, "q", &destroyed)}));
        addType(other, "T", {"one", "two"});

        // The constructor deletes the packages even when it throws. The test must therefore not
        // own them too, or they would be deleted twice.
        EXPECT_EQ(invalidArgument([&] { ZarnSpecification({own.package, other.package}); }), row.message);
        EXPECT_EQ(destroyed, 2);
    }
}

TEST(ZarnPartsConstructorTest, ErrorPortRateMustBeAFinitePositiveNumber) {
    // NaN compares false with every number, so a plain test for rate <= 0 would let it through,
    // and infinity would pass it as well.
    const double rejected[] = {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    const unsigned int before = ZarnPartsConstructor::portIdCounter;
    for (double rate : rejected) {
        SCOPED_TRACE(rate);
        // The rate is checked even when the distribution is none, with the same message in both
        // cases.
        for (DistributionType distribution : {DistributionNone, DistributionPoisson}) {
            EXPECT_EQ(invalidArgument([&] {
                          ZarnPartsConstructor::createErrorPort("e", PortOut, false, distribution, rate);
                      }),
                      "Poisson numbers have to be positive");
        }
    }
    // Ten rejected calls have left the counter alone, so a failed creation causes no gap in the
    // port ids.
    EXPECT_EQ(ZarnPartsConstructor::portIdCounter, before);

    const std::unique_ptr<ZarnErrorPort> port(
        ZarnPartsConstructor::createErrorPort("e", PortOut, true, DistributionPoisson, 0.001));
    // A port takes the current value of the counter, which then moves on by one; the next port
    // below gets before + 1.
    EXPECT_EQ(port->id, before);
    EXPECT_EQ(port->rate, 0.001);
    EXPECT_EQ(port->distribution, DistributionPoisson);
    EXPECT_TRUE(port->nonblocking);
    EXPECT_EQ(port->direction, PortOut);

    // Without distribution and rate arguments the port gets a rate of 0.0, a value the longer call
    // refuses when it is passed explicitly.
    const std::unique_ptr<ZarnErrorPort> plain(ZarnPartsConstructor::createErrorPort("f", PortIn, false));
    EXPECT_EQ(plain->id, before + 1);
    EXPECT_EQ(plain->distribution, DistributionNone);
    EXPECT_EQ(plain->rate, 0.0);
}

TEST(ZarnPartsConstructorTest, DataPortOfEachTag) {
    for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
        const unsigned int before = ZarnPartsConstructor::portIdCounter;
        // With a null default value the port creates one of its own, and its type has to match the
        // tag of the port.
        const std::unique_ptr<ZarnDataPort> port(ZarnPartsConstructor::createDataPort(
            "d", PortIn, static_cast<ZarnDataTypeTag>(tag), nullptr, PortTagObservable));
        EXPECT_EQ(port->type(), static_cast<ZarnDataTypeTag>(tag));
        EXPECT_EQ(port->id, before);
        EXPECT_EQ(port->tag, PortTagObservable);
        ASSERT_NE(port->defaultValue, nullptr);
        EXPECT_EQ(port->defaultValue->type(), static_cast<ZarnDataTypeTag>(tag));
    }

    int destroyed = 0;
    auto* value = new CountedValue(7, &destroyed);
    const std::unique_ptr<ZarnDataPort> port(
        ZarnPartsConstructor::createDataPort("d", PortOut, ZarnIntTag, value, PortTagNone));
    // The given default is kept as the same object, not copied, and the port owns it from now on.
    EXPECT_EQ(port->defaultValue, static_cast<ZarnValue*>(value));
    EXPECT_EQ(destroyed, 0);
}

TEST(ZarnPartsConstructorTest, RejectedDataPortDeletesTheDefaultAndTakesNoId) {
    const unsigned int before = ZarnPartsConstructor::portIdCounter;
    int destroyed = 0;
    // The tag 8 is outside the known data types and is reported by number, since it has no name to
    // print.
    EXPECT_EQ(invalidArgument([&] {
                  ZarnPartsConstructor::createDataPort("d", PortIn, static_cast<ZarnDataTypeTag>(8),
                                                       new CountedValue(1, &destroyed), PortTagNone);
              }),
              "Unknown data type 8 of data port d");
    // The tag is valid here, but the counted value is an integer value and does not fit an
    // interval port.
    EXPECT_EQ(invalidArgument([&] {
                  ZarnPartsConstructor::createDataPort("d", PortIn, ZarnIntervalTag, new CountedValue(1, &destroyed),
                                                       PortTagNone);
              }),
              "Default value of data port d is not of type interval");
    // Both default values were deleted although no port came into being, so a caller must not
    // touch the value after a failed call.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(ZarnPartsConstructor::portIdCounter, before);
}

}  // namespace
