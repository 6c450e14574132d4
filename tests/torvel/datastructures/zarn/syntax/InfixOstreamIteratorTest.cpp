/*
 * Checks the output iterator that puts a delimiter between elements but not after the last. Each
 * iterator remembers whether it has written, and copies take that memory along, which matters
 * because std::copy works on its own copy. The last test covers ranges of pointers, whose elements
 * are printed by their own printers and not as addresses.
 */
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include "TestRealisedParts.h"
#include "torvel/datastructures/zarn/syntax/Zarn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using StringIterator = infix_ostream_iterator<std::string>;

std::string joined(const std::vector<std::string>& items, const char* delimiter) {
    std::ostringstream text;
    std::copy(items.begin(), items.end(), StringIterator(text, delimiter));
    return text.str();
}

TEST(InfixOstreamIteratorTest, WritesDelimiterOnlyBetweenElements) {
    EXPECT_EQ(joined({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(joined({"a"}, ", "), "a");
    EXPECT_EQ(joined({}, ", "), "");
    EXPECT_EQ(joined({"a", "b"}, "\n"), "a\nb");
    // The delimiter depends on the number of elements written, not on their text.
    EXPECT_EQ(joined({"", ""}, "; "), "; ");
}

TEST(InfixOstreamIteratorTest, CopiesKeepTheStateTheyWereMadeIn) {
    std::ostringstream text;
    StringIterator fresh(text, ", ");
    StringIterator copyBefore = fresh;
    // Assigning an element writes it. This writes "a" and changes the state of fresh, but not that
    // of the copy taken before.
    fresh = std::string("a");
    StringIterator copyAfter = fresh;

    copyBefore = std::string("b");  // has written nothing yet: no delimiter
    copyAfter = std::string("c");
    EXPECT_EQ(text.str(), "ab, c");
}

TEST(InfixOstreamIteratorTest, OneIteratorHandedToTwoCopiesStartsAfreshEachTime) {
    // std::copy works on a copy, so the second run does not know the first.
    const std::vector<std::string> first{"a", "b"};
    const std::vector<std::string> second{"c"};
    std::ostringstream text;
    StringIterator out(text, ", ");
    // The copy inside std::copy writes "a, b" while out itself stays unused, so the next run puts
    // "c" straight behind it without a delimiter.
    std::copy(first.begin(), first.end(), out);
    std::copy(second.begin(), second.end(), out);
    EXPECT_EQ(text.str(), "a, bc");
}

class Named : public Zarn {
public:
    explicit Named(std::string name) : mName(std::move(name)) {}
    std::ostream& printZarn(std::ostream& stream) const override { return stream << mName; }

private:
    std::string mName;
};

TEST(InfixOstreamIteratorTest, PointersPrintThroughTheElementsOwnPrinter) {
    const testparts::FakeEquation x("x' = 1");
    const testparts::FakeEquation y("y' = 2");
    // The vector holds pointers while the iterator below is declared for the pointed-to type, so
    // assignment has to accept a pointer to an element.
    const std::vector<const torvel::RealisedTrajectoryEquation*> equations{&x, &y};
    std::ostringstream realised;
    std::copy(equations.begin(), equations.end(),
              infix_ostream_iterator<torvel::RealisedTrajectoryEquation>(realised, " and "));
    EXPECT_EQ(realised.str(), "x' = 1 and y' = 2");

    Named a("a");
    Named b("b");
    const std::vector<Named*> syntax{&a, &b};
    std::ostringstream printed;
    std::copy(syntax.begin(), syntax.end(), infix_ostream_iterator<Named>(printed, "; "));
    EXPECT_EQ(printed.str(), "a; b");
}

}  // namespace
