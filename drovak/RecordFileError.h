#ifndef DROVAK_RECORDFILEERROR_H
#define DROVAK_RECORDFILEERROR_H

// An error of the record file, or of a request that the record file cannot
// answer, that ends the run before anything is converted: the program
// writes the message and a line end on standard error and exits with the
// error's status (102 for a record file that cannot be opened, 103 for
// everything else).

#include <stdexcept>
#include <string>

namespace drovak {

class RecordFileError : public std::runtime_error {
public:
    RecordFileError(int status, const std::string& message);

    int getStatus() const { return mStatus; }

private:
    int mStatus;
};

}  // namespace drovak

#endif
