#ifndef DROVAK_PROPERTYCHECKINGRECORDPARSER_H
#define DROVAK_PROPERTYCHECKINGRECORDPARSER_H

// The record file: the converter's job description. Sections, in this fixed
// order, each header a line of exactly its text:
//
//   #TYPE           "DFT" or "SMV"
//   #MODEL          one line "file:" for SMV, two for DFT (fault tree ".xml"
//                   and rates file ".rates_map", in either order)
//   #BASEFOLDER     the folder of the intermediate files
//   #INTERMEDIATE   lines that are skipped
//   #LABEL_MAP      "input label:simple label" per line
//   #PROPERTY_MAP   "formula:key" per line
//   #RECORDS        "key,status,format,base name" per line, to the end
//
// The last four sections skip empty lines. A label or property line is cut
// at its last ":"; keys and statuses are unsigned decimal numbers. Relative
// paths of the model files and the base folder are taken relative to the
// working directory given to the parser.
//
// Every error of the file is a RecordFileError: status 102 when it cannot be
// opened, 103 with "Parser error: '...' on line N" when it breaks its syntax.

#include "drovak/BaseParser.h"
#include "drovak/InputFiles.h"
#include "drovak/PropertyMap.h"
#include "drovak/outputs/Intermediates.h"
#include "drovak/outputs/LabelMap.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace drovak {

class PropertyCheckingRecordParser : public BaseParser {
public:
    // The model source's type.
    enum ModelType { DFT = 1, SMV = 2 };

    explicit PropertyCheckingRecordParser(const std::string& workingDirectory);

    // Reads the whole file once; returns true.
    bool parse(const std::string& path);

    // The model source; it lives as long as the parser.
    const InputFiles& getModel() const { return *mModel; }
    ModelType getType() const { return mType; }
    const std::string& getBaseFolder() const { return mBaseFolder; }
    const LabelMap& getLabelMap() const { return mLabelMap; }
    // Bound to the parser's label map.
    const PropertyMap& getProperties() const { return mPropertyMap; }
    Intermediates getIntermediates() const { return mIntermediates; }

private:
    // "DFT" or "SMV"; any other line is a syntax error.
    void setType(const std::string& line);
    void parseModelFiles();
    // A fault tree's model file, as written, must have one of the two
    // extensions and not that of the file `before` it (if any).
    void checkFaultTreeExtension(const std::string& file, const std::vector<std::string>& before) const;
    // These three return the header that ends their section, or the empty
    // text at the end of the file.
    std::string parseIntermediates();
    std::string parseLabelMap();
    std::string parsePropertyMap();
    void parseRecords();

    // The next line of a section that is not empty, or the empty text at the
    // end of the file.
    std::string nextSectionLine();
    // The text before and after the last ":" of a line, which must have some
    // text before it.
    std::pair<std::string, std::string> cutAtLastColon(const std::string& line) const;
    // The number a field holds, as the syntax error `what` when it is not
    // an unsigned decimal number.
    unsigned readUnsigned(const std::string& field, const std::string& what) const;
    // The path joined to the working directory when it is relative.
    std::string resolve(const std::string& path) const;

    std::string mWorkingDirectory;
    ModelType mType = SMV;
    std::unique_ptr<InputFiles> mModel;
    std::string mBaseFolder;
    Intermediates mIntermediates;
    LabelMap mLabelMap;
    PropertyMap mPropertyMap{mLabelMap};
};

}  // namespace drovak

#endif
