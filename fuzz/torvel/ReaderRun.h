#ifndef FUZZ_TORVEL_READERRUN_H
#define FUZZ_TORVEL_READERRUN_H

namespace torvelfuzz {

// What the targets of the simulator's readers set up once, before the first
// input:
//  - logging at its lowest level ("trace") into an appender that drops every
//    line: each line is still made, and what the simulator writes only at
//    that level (the model read, for instance) is written, without filling
//    the fuzzer's log;
//  - one use of the XML library for the whole run. Each reader takes its own
//    use too, but without this one the library would start and stop again
//    for every input, which costs more than most inputs take to read.
void setUpReaderRun();

}  // namespace torvelfuzz

#endif
