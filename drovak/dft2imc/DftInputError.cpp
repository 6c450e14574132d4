/*
 * Keeps the message in std::runtime_error, so what() returns it, even when empty.
 */
#include "drovak/dft2imc/DftInputError.h"

namespace drovak {

DftInputError::DftInputError(int status, const std::string& message, Stream stream)
    : std::runtime_error(message), mStatus(status), mStream(stream) {}

}  // namespace drovak
