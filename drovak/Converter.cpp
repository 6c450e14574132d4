#include "drovak/Converter.h"

#include "drovak/PropertyCheckingRecordParser.h"
#include "drovak/PropertyConversionQueue.h"
#include "drovak/PropertyMap.h"
#include "drovak/RecordFileError.h"
#include "drovak/ResultFile.h"
#include "drovak/RunLock.h"
#include "drovak/outputs/Intermediates.h"
#include "drovak/outputs/LabelMap.h"
#include "drovak/outputs/ModelCreation.h"
#include "drovak/outputs/PathWalk.h"
#include "drovak/outputs/RequestedOutputTypes.h"
#include "drovak/outputs/RunFiles.h"

#include "trelkin-1.5/src/ParseError.h"

#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace drovak {

namespace {

// The text of the exception being handled; trelkin::ParseError does not
// derive publicly from std::exception.
std::string currentExceptionText() {
    try {
        throw;
    } catch (const trelkin::ParseError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// What a run records, in copies of what the record file holds.
class Conversion {
public:
    Conversion(const ConverterSettings& settings, const PropertyCheckingRecordParser& parser, RunFiles& files)
        : mSettings(settings),
          mLabels(parser.getLabelMap()),
          mProperties(parser.getProperties()),
          mIntermediates(parser.getIntermediates()),
          mFiles(files) {
        mIntermediates.setLabelMap(mLabels);
        mIntermediates.setRunFiles(&mFiles);
    }

    // Converts every entry in turn; false when an unexpected error stopped
    // the run (reported on standard error).
    bool convertAll(PropertyConversionQueue& queue) {
        for (const PropertyConversionEntry& entry : queue.getEntries()) {
            ++mPending[{entry.model, labelSetOf(entry.propertyId)}];
        }
        for (; !queue.empty(); queue.pop()) {
            const unsigned property = queue.getCurrentPropertyId();
            try {
                convertCurrent(queue);
            } catch (...) {
                std::cerr << stoppedConversionText(property) << std::endl;
                return false;
            }
        }
        return true;
    }

    bool writeResultFile(const ResultFile& file) const { return file.writeResultFile(mIntermediates, mProperties); }

private:
    // A model and the labels that a property keeps of it: properties of one
    // key get the same minimised chain.
    typedef std::pair<const InputFiles*, boost::dynamic_bitset<>> ChainKey;

    boost::dynamic_bitset<> labelSetOf(unsigned property) const {
        return mProperties.getProperty(property).getLabelsOccurring(mLabels.size());
    }

    // The model read and minimised for the label set, or a copy of the chain
    // that an earlier property of the same key left.
    std::unique_ptr<sevrin::ImcInterface> minimisedChain(const PropertyConversionQueue& queue,
                                                         const boost::dynamic_bitset<>& labelSet) {
        const ChainKey key(queue.getEntries().front().model, labelSet);
        const bool neededLater = --mPending[key] > 0;
        if (mSettings.verbosity > 1) std::cout << "label set simplification..." << std::endl;
        const auto kept = mMinimised.find(key);
        if (kept != mMinimised.end()) {
            if (neededLater) return std::unique_ptr<sevrin::ImcInterface>(kept->second->clone());
            std::unique_ptr<sevrin::ImcInterface> chain = std::move(kept->second);
            mMinimised.erase(kept);
            return chain;
        }
        std::unique_ptr<sevrin::ImcInterface> chain = queue.getCurrentImc(mLabels);
        chain->labelsetBasedSimplification(labelSet);
        if (neededLater) mMinimised.emplace(key, std::unique_ptr<sevrin::ImcInterface>(chain->clone()));
        return chain;
    }

    void convertCurrent(const PropertyConversionQueue& queue) {
        const unsigned property = queue.getCurrentPropertyId();
        const std::vector<OutputFormatType>& formats = queue.getCurrentRequestedOutputTypes();
        const sevrin::Formula formula = mProperties.getProperty(property);
        const boost::dynamic_bitset<> labelSet = formula.getLabelsOccurring(mLabels.size());
        if (labelSet.none()) {
            // No label to restrict the chain to: nothing is written for it,
            // and the other properties still get theirs.
            std::cerr << "[WARNING] The formula of property " << property
                      << " uses no label; its formats are recorded as failed." << std::endl;
            for (const OutputFormatType type : formats) mProperties.addUnsuccesfulRecord(property, type, 1);
            return;
        }

        const std::unique_ptr<sevrin::ImcInterface> chain = minimisedChain(queue, labelSet);
        if (mSettings.verbosity > 1) std::cout << "create intermediates simplification..." << std::endl;
        mIntermediates.createIntermediateForLabelSet(*chain, labelSet);
        chain->formulaBasedSimplification(formula);

        const imc_output::LabelNames simpleLabels = mLabels.getIdToSimpleLabelMap();
        for (const OutputFormatType type : formats) {
            ModelCreation attempt(type, *chain);
            attempt.setProperty(property, formula);
            attempt.setRunFiles(&mFiles);
            attempt.create(mSettings.workingDirectory, simpleLabels);
            if (attempt.getStatus() == 0) {
                mProperties.addSuccesfulRecord(property, type, attempt.getBasename());
                if (!mSettings.benchmarkMode) break;
            } else {
                mProperties.addUnsuccesfulRecord(property, type, attempt.getStatus());
            }
        }
    }

    const ConverterSettings& mSettings;
    LabelMap mLabels;
    PropertyMap mProperties;
    Intermediates mIntermediates;
    RunFiles& mFiles;
    // Per key, the entries not yet converted.
    std::map<ChainKey, unsigned> mPending;
    // Minimised chains that entries still to come will copy.
    std::map<ChainKey, std::unique_ptr<sevrin::ImcInterface>> mMinimised;
};

}  // namespace

std::string stoppedConversionText(unsigned property) {
    const std::string conversion = "Error: the conversion of property " + std::to_string(property);
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return conversion + " ran out of memory";
    } catch (...) {
        return conversion + " stopped: " + currentExceptionText();
    }
}

namespace {

// A lock file that the run could not lock is none of its files.
bool usesLockFile(const RunLock& lock) { return lock.isLockFile() && lock.isHeld(); }

// Whether the result file or the lock file is one of the files that the run
// reads, said on standard error as an option error.
bool writesOverAnInput(const RunFiles& inputs, const ResultFile& resultFile, const RunLock& lock) {
    std::vector<std::pair<std::string, std::string>> outputs{{"results file", resultFile.getPath()}};
    if (usesLockFile(lock)) outputs.emplace_back("lock file", lock.getPath());
    for (const auto& output : outputs) {
        const std::string clash = inputs.clashOf(output.second, FileIdentity::of(output.second));
        if (clash.empty()) continue;
        std::cerr << "Error: the " << output.first << ' ' << output.second << ' ' << clash << std::endl;
        return true;
    }
    return false;
}

}  // namespace

int convert(const ConverterSettings& settings) {
    RequestedOutputTypes requestedTypes;
    RequestedOutputTypes::initialize();
    requestedTypes.parseCommandLineArgument(settings.outputTypes);

    // A job folder or record file that another user planted in a shared
    // folder directs nothing: refused before anything is locked or read.
    const std::string recordFile = PathWalk::join(settings.workingDirectory, settings.recordsFile);
    PropertyCheckingRecordParser::checkSharedFolders(settings.workingDirectory, recordFile);

    // Another run of the job waits until this one has written its result.
    const ResultFile resultFile(settings.workingDirectory, settings.resultsFile);
    const RunLock lock(resultFile.getPath());

    // No output of the run is written over a file that it reads or another
    // that it writes.
    RunFiles files;
    files.add(recordFile, "the records file");
    if (writesOverAnInput(files, resultFile, lock)) return 1;
    PropertyCheckingRecordParser parser(settings.workingDirectory);
    parser.parse(recordFile);
    for (const std::string& model : parser.getModel().getPaths()) files.add(model, "the model file");
    if (writesOverAnInput(files, resultFile, lock)) return 1;
    files.add(resultFile.getPath(), "the results file");
    if (usesLockFile(lock)) files.add(lock.getPath(), "the lock file");

    PropertyConversionQueue queue(settings.properties, parser, requestedTypes);
    Conversion conversion(settings, parser, files);
    const bool completed = conversion.convertAll(queue);
    // Whether the result file could be written leaves the exit code alone.
    conversion.writeResultFile(resultFile);
    return completed ? 0 : 2;
}

int runConverter(int argc, const char* const* argv) {
    std::cout << "Call: " << std::endl;
    for (int i = 0; i < argc; ++i) std::cout << argv[i] << ' ';
    std::cout << std::endl;

    ConverterSettings settings;
    switch (parseConverterCommandLine(argc, argv, settings, std::cout, std::cerr)) {
        case CommandLineOutcome::HELP:
            return 0;
        case CommandLineOutcome::ERROR:
            return 1;
        case CommandLineOutcome::RUN:
            break;
    }
    try {
        return convert(settings);
    } catch (const RecordFileError& e) {
        std::cerr << e.what() << std::endl;
        return e.getStatus();
    } catch (...) {
        std::cerr << "Error: " << currentExceptionText() << std::endl;
        return 2;
    }
}

}  // namespace drovak
