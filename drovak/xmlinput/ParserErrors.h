#ifndef DROVAK_XMLINPUT_PARSERERRORS_H
#define DROVAK_XMLINPUT_PARSERERRORS_H

// Errors that the XML parser reported while it read a model file. After
// some of them the parser goes on and builds a document, which then lacks
// what the file says where the error lies: an entity that is not declared
// stands for no text at all, an attribute whose prefix is not declared is
// named as written. The readers refuse such a document as one that could
// not be read.
//
// An error here is one that the parser keeps in its error state: every
// error on the form of the XML or on its namespaces, and the validity
// errors that it reports on elements (an xml:id that is no name). Warnings
// are no errors: what they note (an unsupported version number, a
// parameter entity that is not read) leaves the document as the XML means
// it. Nor are the validity errors that the parser reports, without
// validating, on declarations of the document type that the readers do not
// use (an element or a notation declared twice, a predefined entity
// declared anew): the parser keeps the first declaration, as the XML means.

#include <libxml/parser.h>

#include <string>

namespace drovak {

// Whether the parser reported an error for the document that it read last
// with the context.
bool parserReportedError(const xmlParserCtxt& context);

// "Entity 'u' not defined, on line 7" for the parser's last report when it
// is an error; empty otherwise (a warning came after the error). The
// parser has written its reports already.
std::string lastParserError(const xmlParserCtxt& context);

}  // namespace drovak

#endif
