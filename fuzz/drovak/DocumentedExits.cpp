// Linked into the fuzz targets in place of the converter's own definition
// (drovak/dft2imc/DftInputExit.cpp): the fault-tree reader's input errors
// raise DocumentedExit instead of ending the process, so that the target
// counts them as the clear errors they are. The four statuses the reader
// documents are the only ones it may end with; any other is a finding.

#include "FuzzInput.h"

#include "drovak/dft2imc/DftInputError.h"

#include <cstdio>
#include <cstdlib>

namespace drovak {

void exitWithDftInputError(const DftInputError& error) {
    switch (error.getStatus()) {
        case 1:
        case 5:
        case 6:
        case 102:
            throw fuzzsupport::DocumentedExit{error.getStatus()};
        default:
            std::fprintf(stderr, "The fault-tree reader ended with the undocumented status %d: %s\n",
                         error.getStatus(), error.what());
            std::abort();
    }
}

}  // namespace drovak
