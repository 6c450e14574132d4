// The report of a property whose conversion an unexpected exception stopped:
// running out of memory is said as such, everything else by its text. A run
// stopped from outside at any moment leaves every file it writes whole: the
// old file or the new one.

#include "drovak/Converter.h"
#include "drovak/dft2imc/DftRatesReader.h"

#include "OutputFiles.h"
#include "ProgramRun.h"

#include "trelkin-1.5/src/ParseError.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::writeFile;
namespace fs = boost::filesystem;

namespace {

std::string reportOf(unsigned property, const std::function<void()>& fail) {
    try {
        fail();
    } catch (...) {
        return drovak::stoppedConversionText(property);
    }
    return "(nothing raised)";
}

TEST(StoppedConversionTest, NamesThePropertyAndTheCause) {
    const struct {
        std::function<void()> fail;
        const char* report;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Error: the conversion of property 1 ran out of memory"},
        {[] { throw std::runtime_error("Out of memory."); },
         "Error: the conversion of property 1 stopped: Out of memory."},
        {[] { throw std::invalid_argument("bad"); }, "Error: the conversion of property 1 stopped: bad"},
        {[] { throw trelkin::ParseError("[ERROR] broken dump"); },
         "Error: the conversion of property 1 stopped: [ERROR] broken dump"},
        // A fault tree's rates that a chain made from it adds up too far.
        {[] { throw drovak::ratesPastTheLargestDouble("job/tree.rates_map"); },
         "Error: the conversion of property 1 stopped: The rates in the rates-input-file add up past the largest "
         "double (about 1.8e308): job/tree.rates_map"},
        {[] { throw 42; }, "Error: the conversion of property 1 stopped: unknown error"},
    };
    testing::internal::CaptureStderr();  // a ParseError writes itself there
    for (const auto& c : cases) EXPECT_EQ(reportOf(1, c.fail), c.report);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reportOf(17, [] { throw std::bad_alloc(); }), "Error: the conversion of property 17 ran out of memory");
}

// Relative path in the job to content.
typedef std::map<std::string, std::string> Files;

const char* const kResultFile = "property_checking_conversion_result.txt";

// A job whose run writes files of tens of kilobytes: an OR of four AND
// gates over pairs of events with rates that all differ, so that hardly a
// state of the chain is lumped with another. Its folder holds an old
// version of every file that the run writes.
class StoppedRunTest : public testing::Test {
protected:
    StoppedRunTest() {
        std::string tree = "<?xml version=\"1.0\"?>\n<faulttree>\n<gate name=\"top\" type=\"OR\">\n";
        std::string rates;
        for (int pair = 1; pair <= 4; ++pair) {
            const std::string n = std::to_string(pair);
            tree += "<gate name=\"g" + n + "\" type=\"AND\"><event name=\"a" + n + "\"/><event name=\"b" + n +
                    "\"/></gate>\n";
            rates +=
                "a" + n + ": 0." + std::to_string(10 + pair) + "1\nb" + n + ": 0." + std::to_string(30 + pair) + "3\n";
        }
        inputs["tree.xml"] = tree + "</gate>\n</faulttree>\n";
        inputs["tree.rates_map"] = rates;
        inputs["property_checking_record.txt"] =
            "#TYPE\nDFT\n#MODEL\ntree.xml:\ntree.rates_map:\n#BASEFOLDER\nir\n#INTERMEDIATE\n#LABEL_MAP\n"
            "top:top_failed\n#PROPERTY_MAP\n((PU [0, 1]) (tt) (top)):1\n#RECORDS\n";
        for (const char* name : {"ir/rudiz2uve_1.ir", "rudiz2uve_1.tra", "rudiz2uve_1.lab", "rudiz2uve_1.init",
                                 "rudiz2uve_1.ma", "rudiz2uve_1.dot", kResultFile}) {
            old[name] = std::string("old ") + name + "\n";
        }
    }

    // Lays the job out anew in the folder and starts a run of it.
    std::unique_ptr<drovaktest::StartedProgram> start(const std::string& name,
                                                      const std::function<void()>& inChild = nullptr) {
        const std::string job = root.file(name);
        fs::create_directories(job + "/ir");
        for (const auto& file : inputs) writeFile(job + "/" + file.first, file.second);
        for (const auto& file : old) writeFile(job + "/" + file.first, file.second);
        return drovaktest::startDrovak({"-d", name, "-p", "1", "-t", "mrmc,imca,dot", "-b", "1"}, root.path(), inChild);
    }

    // The files of the job that a run writes; temporaries, which are named
    // after their file, and a lock file that a stopped run left go to
    // `leftOver`.
    Files writtenFiles(const std::string& name, std::vector<std::string>& leftOver) const {
        static const std::regex temporary(R"(.*\.[0-9a-f]{8}\.tmp)");
        const fs::path job = root.file(name);
        Files files;
        for (fs::recursive_directory_iterator it(job), end; it != end; ++it) {
            const std::string path = fs::relative(it->path(), job).string();
            if (!fs::is_regular_file(it->path()) || inputs.count(path) > 0) continue;
            if (std::regex_match(path, temporary) || path == std::string(kResultFile) + ".lock") {
                leftOver.push_back(path);
            } else {
                files[path] = readFile(it->path().string());
            }
        }
        return files;
    }

    // Every file is the old one or the new one; a file that had no old
    // version may be missing.
    void expectWholeFiles(const std::string& name, const Files& written) const {
        std::vector<std::string> leftOver;
        const Files files = writtenFiles(name, leftOver);
        for (const auto& file : files) {
            const auto before = old.find(file.first);
            const auto after = written.find(file.first);
            const bool whole = (before != old.end() && before->second == file.second) ||
                               (after != written.end() && after->second == file.second);
            EXPECT_TRUE(whole) << file.first << " is neither the old nor the new file: " << file.second.size()
                               << " bytes";
        }
        for (const auto& file : old) EXPECT_EQ(files.count(file.first), 1u) << file.first << " is gone";
        for (const std::string& path : leftOver) {
            const bool namedAfterAFile =
                path.rfind(std::string(kResultFile) + ".lock", 0) == 0 ||
                written.count(path.substr(0, path.size() - std::string(".12345678.tmp").size())) > 0;
            EXPECT_TRUE(namedAfterAFile) << path;
        }
    }

    TempFolder root;
    Files inputs;
    Files old;
};

TEST_F(StoppedRunTest, EveryFileIsTheOldOrTheNewOneWhereverTheRunStops) {
    const auto started = std::chrono::steady_clock::now();
    const drovaktest::ProgramRun complete = start("complete")->wait();
    const auto duration = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(complete.exitCode, 0) << complete.err;
    std::vector<std::string> leftOver;
    const Files written = writtenFiles("complete", leftOver);
    EXPECT_EQ(leftOver, std::vector<std::string>{});
    ASSERT_EQ(written.size(), old.size());
    for (const auto& file : old) {
        ASSERT_EQ(written.count(file.first), 1u) << file.first;
        ASSERT_NE(written.at(file.first), file.second) << file.first;
    }

    // Stopped as it writes: no file may grow beyond the limit, and the
    // signal that says so ends the run without a core. The run stops in the
    // first file it writes beyond the limit: early in the first large file,
    // or at the last write of a large file, unless a file written before it
    // is larger still.
    std::vector<rlim_t> limits{4096};
    for (const auto& file : written) {
        if (file.second.size() > 16384) limits.push_back(file.second.size() - 1);
    }
    ASSERT_GE(limits.size(), 4u);
    int stop = 0;
    for (const rlim_t limit : limits) {
        SCOPED_TRACE("no file larger than " + std::to_string(limit) + " bytes");
        const std::string name = "stop" + std::to_string(++stop);
        const drovaktest::ProgramRun stopped = start(name, [limit] {
                                                   const rlimit none{0, 0};
                                                   setrlimit(RLIMIT_CORE, &none);
                                                   const rlimit size{limit, limit};
                                                   setrlimit(RLIMIT_FSIZE, &size);
                                               })->wait();
        EXPECT_EQ(stopped.exitCode, 128 + SIGXFSZ);
        expectWholeFiles(name, written);
    }

    // Killed at moments spread over the time of a whole run.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
    for (int kill = 0; kill < 6; ++kill) {
        const std::chrono::microseconds after(moment(random));
        SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us");
        const std::string name = "kill" + std::to_string(kill);
        const auto run = start(name);
        std::this_thread::sleep_for(after);
        run->signal(SIGKILL);
        run->wait();
        expectWholeFiles(name, written);
    }
}

}  // namespace
