#ifndef FUZZ_TORVEL_SILENTLOGGING_H
#define FUZZ_TORVEL_SILENTLOGGING_H

namespace torvelfuzz {

// Starts logging for the whole run at its lowest level ("trace") into an
// appender that drops every line: each line is still made, and what the
// simulator writes only at that level (the model read, for instance) is
// written, without filling the fuzzer's log. Call once, before any input.
void logEverythingNowhere();

}  // namespace torvelfuzz

#endif
