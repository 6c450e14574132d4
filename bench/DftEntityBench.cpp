// The fault-tree reader on a file whose gate name repeats one entity of
// 10,000 bytes n times: the file is read and its attribute values built
// (readDftDocument), and the graph of a tree that it takes is built
// (createDft). Past 104 references the entities stand for more than the 1 MB
// that those of one file may, and the file is refused, with the reader's
// content error. The 6,600 references of a 30 KB file (and the 16,300 of a
// 59 KB one) took minutes and hundreds of megabytes while each read of the
// name built it again, by repeated concatenation.

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftXmlReader.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <string>

namespace {

namespace fs = boost::filesystem;

const std::size_t kEntityBytes = 10000;

// The tree file, removed with the object.
class TreeFile {
public:
    explicit TreeFile(unsigned references)
        : mPath(fs::temp_directory_path() / fs::unique_path("dft-entity-bench-%%%%-%%%%.xml")) {
        std::string name;
        for (unsigned i = 0; i < references; ++i) name += "&q;";
        std::ofstream(mPath.string()) << "<?xml version=\"1.0\"?>\n<!DOCTYPE dft [\n<!ENTITY q \""
                                      << std::string(kEntityBytes, 'x') << "\">\n]>\n<dft>\n<gate name=\"" << name
                                      << "\" type=\"OR\"><event name=\"A\"/></gate>\n</dft>\n";
    }
    ~TreeFile() { fs::remove(mPath); }
    TreeFile(const TreeFile&) = delete;
    TreeFile& operator=(const TreeFile&) = delete;

    std::string path() const { return mPath.string(); }
    std::uintmax_t size() const { return fs::file_size(mPath); }

private:
    const fs::path mPath;
};

void EntityRepeatedInAGateName(benchmark::State& state) {
    const unsigned references = unsigned(state.range(0));
    const TreeFile file(references);
    const bool refused = references * (kEntityBytes + 1) > (std::size_t(1) << 20);
    for (auto _ : state) {
        try {
            const drovak::DftDocument document = drovak::readDftDocument(file.path());
            drovak::DftElementStore store;
            const drovak::DftElement* top =
                drovak::createDft(drovak::getDftDocumentElement(*document), {{"A", 1.0}}, store);
            if (refused || top->getName().size() != references * kEntityBytes) {
                state.SkipWithError("the tree was read, or read wrongly");
                break;
            }
        } catch (const drovak::DftInputError& error) {
            if (!refused || error.getStatus() != 1) {
                state.SkipWithError(error.what());
                break;
            }
        }
    }
    state.counters["file_KB"] = double(file.size()) / 1000;
    state.counters["refused"] = refused ? 1 : 0;
}

// The largest name that the reader takes, the first one past the bound, the
// 30 KB and the 59 KB file.
BENCHMARK(EntityRepeatedInAGateName)->Arg(104)->Arg(105)->Arg(6600)->Arg(16300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
