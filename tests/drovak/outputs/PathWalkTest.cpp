// Paths joined as a user writes them, and walked as the system walks them.

#include "drovak/outputs/PathWalk.h"

#include "OutputFiles.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using drovaktest::TempFolder;
namespace fs = boost::filesystem;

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

TEST(PathWalkTest, FollowsAsManyLinksAsTheSystemDoes) {
    // Chains of links to a file, one link longer than the other each time,
    // around the most that the system follows.
    TempFolder folder;
    drovaktest::writeFile(folder.file("target"), "");
    std::string next = "target";
    for (int links = 1; links <= 45; ++links) {
        const std::string name = "link" + std::to_string(links);
        fs::create_symlink(next, folder.file(name));
        next = name;
        const int opened = ::open(folder.file(name).c_str(), O_RDONLY | O_CLOEXEC);
        const int systemError = opened >= 0 ? 0 : errno;
        if (opened >= 0) ::close(opened);
        WalkedPath walked;
        std::string refused;
        EXPECT_EQ(PathWalk::walk(folder.file(name), PathWalk::FOLLOW_LAST_LINK, "read", walked, refused),
                  systemError)
            << links << " links";
        EXPECT_EQ(walked.exists(), systemError == 0) << links << " links";
    }
}

TEST(PathWalkTest, DotDotOfASharedFolderIsEnteredWhoeverOwnsIt) {
    // ".." leads out of the folder, to the folder above it, which is not one
    // that another user put there.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders other owners";
    TempFolder scratch;
    const std::string above = scratch.file("above");
    fs::create_directories(above + "/shared");
    ASSERT_EQ(::chown(above.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((above + "/shared").c_str(), 12001, 12001), 0);
    ASSERT_EQ(::chmod((above + "/shared").c_str(), 01777), 0);
    drovaktest::writeFile(above + "/shared/file", "");
    for (const std::string path : {"/shared/../shared/file", "/shared/./../shared/./file", "/shared/.."}) {
        SCOPED_TRACE(path);
        WalkedPath walked;
        std::string refused;
        EXPECT_EQ(PathWalk::walk(above + path, PathWalk::FOLLOW_LAST_LINK, "read", walked, refused), 0);
        EXPECT_EQ(refused, "");
        EXPECT_TRUE(walked.exists());
    }
}

}  // namespace
