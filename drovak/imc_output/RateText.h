#ifndef DROVAK_IMC_OUTPUT_RATETEXT_H
#define DROVAK_IMC_OUTPUT_RATETEXT_H

#include <ostream>
#include <string>

namespace imc_output {

// A rate in plain fixed notation with `decimals` digits after the point, or
// with as many more as it takes for the text to read back as the same double:
// failure rates such as 4e-7 would otherwise be written as zero or lose most of
// their value. Not-finite values are written with `decimals` as they are.
std::string rateText(double rate, int decimals);
void writeRate(std::ostream& stream, double rate, int decimals);

}  // namespace imc_output

#endif
