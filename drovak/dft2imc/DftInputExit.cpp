#include "drovak/dft2imc/DftInputError.h"

#include <cstdlib>
#include <iostream>

// Alone in its file, so that a harness that must go on after the reader's
// errors (the fuzz targets) can link a definition of its own in its place.

namespace drovak {

void exitWithDftInputError(const DftInputError& error) {
    std::ostream& out = error.getStream() == DftInputError::STANDARD_OUTPUT ? std::cout : std::cerr;
    const std::string message = error.what();
    if (!message.empty()) out << message << '\n';
    out.flush();
    std::exit(error.getStatus());
}

}  // namespace drovak
