/*
 * Passes the message to std::runtime_error and keeps the status beside it.
 */
#include "drovak/RecordFileError.h"

namespace drovak {

RecordFileError::RecordFileError(int status, const std::string& message)
    : std::runtime_error(message), mStatus(status) {}

}  // namespace drovak
