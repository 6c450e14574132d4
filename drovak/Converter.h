#ifndef DROVAK_CONVERTER_H
#define DROVAK_CONVERTER_H

// The converter's run: echo of the command line, options, record file,
// conversion queue, per queued property the minimised chain with its
// intermediate file and the requested formats tried in order, last the
// result file. Properties that keep the same labels of the model share one
// reading and minimisation of it. From before the record file is read until
// the result file is written, the run holds the lock of its result file
// (RunLock), so that runs of one job take turns.
//
// Exit codes: 0 normal end and help; 1 option error; 102 record file that
// cannot be opened; 103 record file that breaks its syntax or a requested
// property it does not define; 2 when the conversion of a property stops on
// an unexpected error (the result file still lists what was converted
// before). The model readers and writers end the process with codes of their
// own (1, 5, 6, 50, 102, 255).

#include "drovak/ConverterCommandLine.h"

#include <string>

namespace drovak {

// The whole program; returns the exit code.
int runConverter(int argc, const char* const* argv);

// The run after the options are read.
int convert(const ConverterSettings& settings);

// The report of a property whose conversion an exception stopped; called
// while that exception is handled.
std::string stoppedConversionText(unsigned property);

}  // namespace drovak

#endif
