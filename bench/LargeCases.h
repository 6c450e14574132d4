#ifndef BENCH_LARGECASES_H
#define BENCH_LARGECASES_H

// The main function of a benchmark whose larger cases run only on request:
// with --large, registerLarge adds them before the arguments are read.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

inline int runBenchmarks(int argc, char** argv, void (*registerLarge)()) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) {
            registerLarge();
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
