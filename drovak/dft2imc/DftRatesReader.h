#ifndef DROVAK_DFT2IMC_DFTRATESREADER_H
#define DROVAK_DFT2IMC_DFTRATESREADER_H

// The rates file of a fault tree: one line per basic event, the event's name
// and its failure rate separated by colons ("pump: 0.002"). White space
// around both parts and blank lines are ignored. A name has one line.

#include <iosfwd>
#include <map>
#include <string>

namespace drovak {

typedef std::map<std::string, double> DftRateMap;

// Stores the rate of every line in rates, over what rates held. A line that
// is not of the form name:rate, has an empty name, names an event that an
// earlier line named, or whose rate is not a decimal number (with nothing
// after it), is negative, is infinite or is positive but read as 0, raises
// a DftInputError with status 1 that names the line; a stream that cannot be
// read raises one with status 102.
void readDftRates(std::istream& in, DftRateMap& rates);

}  // namespace drovak

#endif
