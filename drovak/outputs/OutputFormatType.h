#ifndef DROVAK_OUTPUTS_OUTPUTFORMATTYPE_H
#define DROVAK_OUTPUTS_OUTPUTFORMATTYPE_H

// The converter's output formats as bit values. 0 stands for a name that is
// not registered; the intermediate format has no name of its own.
enum OutputFormatType : unsigned {
    OFT_UNKNOWN = 0,
    OFT_MRMC = 1,
    OFT_IMCA = 2,
    OFT_DOT = 4,
    OFT_IR = 8,
};

#endif
