#ifndef DROVAK_DFT2IMC_DFTINPUTERROR_H
#define DROVAK_DFT2IMC_DFTINPUTERROR_H

// An error in the input of the fault-tree reader. The converter cannot go on
// without its model, so the reader ends the process with the error's status;
// the parts of the reader raise it so that what they hold is released first.

#include <stdexcept>
#include <string>

namespace drovak {

class DftInputError : public std::runtime_error {
public:
    // Errors in the content of the input are reported on standard output,
    // files that cannot be read on standard error.
    enum Stream { STANDARD_OUTPUT, STANDARD_ERROR };

    // The message has no line end; an empty message writes nothing.
    DftInputError(int status, const std::string& message, Stream stream);

    int getStatus() const { return mStatus; }
    Stream getStream() const { return mStream; }

private:
    int mStatus;
    Stream mStream;
};

// Writes the message and a line end on the error's stream and ends the
// process with its status.
[[noreturn]] void exitWithDftInputError(const DftInputError& error);

}  // namespace drovak

#endif
