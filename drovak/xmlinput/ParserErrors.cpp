#include "drovak/xmlinput/ParserErrors.h"

#include <libxml/xmlerror.h>

namespace drovak {

// The parser sets errNo for each error it reports, wellFormed for a fatal
// one and nsWellFormed for one on namespaces; a warning sets none of them.
bool parserReportedError(const xmlParserCtxt& context) {
    return context.errNo != XML_ERR_OK || context.wellFormed == 0 || context.nsWellFormed == 0;
}

std::string lastParserError(const xmlParserCtxt& context) {
    const xmlError& error = context.lastError;
    if (error.level < XML_ERR_ERROR || error.message == nullptr) return "";
    std::string message = error.message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return error.line > 0 ? message + ", on line " + std::to_string(error.line) : message;
}

}  // namespace drovak
