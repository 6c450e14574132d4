// Paths joined as a user writes them.

#include "drovak/outputs/PathWalk.h"

#include <gtest/gtest.h>

namespace {

TEST(PathWalkTest, NamesAreJoinedToTheirFolderAsAUserWritesThem) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"job", "a.tra", "job/a.tra"},
        {"job/", "a.tra", "job/a.tra"},
        {".", "a.tra", "./a.tra"},
        {"./", "a.tra", "./a.tra"},
        {".", "./x", "./x"},
        {".", ".//./x", "./x"},
        {".", ".", "."},
        {"job", "", "job"},
        {"/", "x", "/x"},
        {"job", "/abs/x", "/abs/x"},
        {"", "x", "x"},
        {"job", "../x", "job/../x"},
        {"job", ".hidden", "job/.hidden"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathWalk::join(c.folder, c.name), c.joined) << c.folder << " " << c.name;
    }
}

}  // namespace
