#ifndef DROVAK_DFT2IMC_DFTRATESREADER_H
#define DROVAK_DFT2IMC_DFTRATESREADER_H

// The rates file of a fault tree: one line per basic event, the event's name
// and its failure rate separated by colons ("pump: 0.002"). White space
// around both parts, blank lines and a UTF-8 byte order mark at the start
// are ignored. A name has one line.

#include "drovak/dft2imc/DftInputError.h"

#include <iosfwd>
#include <map>
#include <string>

namespace drovak {

typedef std::map<std::string, double> DftRateMap;

// Stores the rate of every line in rates, over what rates held. A line that
// is not of the form name:rate, has an empty name, names an event that an
// earlier line named, or whose rate is not a decimal number (with nothing
// after it), is negative, is infinite or is positive but read as 0, raises
// a DftInputError with status 1 that names the line. A stream that cannot be
// read raises unreadableRatesFile with the path of the file that it reads.
// How the rates add up is the chain's matter (see ratesPastTheLargestDouble).
void readDftRates(std::istream& in, const std::string& path, DftRateMap& rates);

// Status 102: "The rates-input-file could not be opened. ", the path and the
// system's text for the error number (none for 0).
DftInputError unreadableRatesFile(const std::string& path, int error);

// Status 1: "The rates in the rates-input-file add up past the largest
// double (about 1.8e308): " and the path; the refusal of a chain of the tree
// that would have a rate past it (written, "inf").
DftInputError ratesPastTheLargestDouble(const std::string& path);

}  // namespace drovak

#endif
