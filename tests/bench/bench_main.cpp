#include "tests/bench/bench_support.h"

#include <benchmark/benchmark.h>

// Google Benchmark's own main, and then the application ended while the program is still whole:
// a QApplication left to the static destructors would go after Qt's own statics.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    terminaAplicacao();
    return 0;
}
