/*
 * Passes the arguments on and returns the run's exit status.
 */
#include "tools/simulator/Driver.h"

int main(int argc, char** argv) { return runTorvel(argc, argv); }
