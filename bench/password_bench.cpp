// What hashing and checking the parents' password costs with the program's own iteration count. The
// dialogs do this work off the window's thread; these figures say how long OK stays insensitive.

#include "supervision/passwordhash.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void BM_HashNewPassword(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(zoobrix::PasswordHash::makeLine("Mama zegt Ja"));
    }
}
BENCHMARK(BM_HashNewPassword)->Unit(benchmark::kMillisecond);

void BM_CheckTypedPassword(benchmark::State& state)
{
    const std::string line = zoobrix::PasswordHash::makeLine("Mama zegt Ja");
    for (auto _ : state) {
        benchmark::DoNotOptimize(zoobrix::PasswordHash::matches(line, "mama zegt ja"));
    }
}
BENCHMARK(BM_CheckTypedPassword)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
