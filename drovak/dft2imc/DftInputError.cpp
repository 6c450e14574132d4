#include "drovak/dft2imc/DftInputError.h"

#include <cstdlib>
#include <iostream>

namespace drovak {

DftInputError::DftInputError(int status, const std::string& message, Stream stream)
    : std::runtime_error(message), mStatus(status), mStream(stream) {}

void exitWithDftInputError(const DftInputError& error) {
    std::ostream& out = error.getStream() == DftInputError::STANDARD_OUTPUT ? std::cout : std::cerr;
    const std::string message = error.what();
    if (!message.empty()) out << message << '\n';
    out.flush();
    std::exit(error.getStatus());
}

}  // namespace drovak
