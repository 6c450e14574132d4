#pragma once

#include "torvel/algorithms/parser/XmlContext.h"
#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include <memory>
#include <string>

namespace parsertest {

// The hand-written model files of these tests.
inline std::string modelPath(const std::string& name) { return std::string(TORVEL_PARSER_MODELS_DIR) + "/" + name; }

// The model in a file, read as the driver reads it: a reader of its own over
// a fresh context.
inline std::unique_ptr<torvel::ZarnSpecification> readModel(const std::string& path) {
    torvel::parser::XmlContext context;
    torvel::ZarnXmlParser reader(context);
    return reader.parseZarn(path);
}

}  // namespace parsertest
