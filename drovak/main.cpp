/*
 * Hands the command line to the converter, whose result becomes the exit status.
 */
#include "drovak/Converter.h"

int main(int argc, char** argv) { return drovak::runConverter(argc, argv); }
