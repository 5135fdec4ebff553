// The benchmarks' entry: the run's one memcpy reference is measured first,
// printed in the context and set beside every figure; counters print as
// tables unless the command line says otherwise.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "common.h"

int main(int argc, char** argv) {
  const double us = bench::FrameMemcpySeconds() * 1e6;
  benchmark::AddCustomContext("memcpy_1920x1080x4_us", std::to_string(us));
  std::vector<char*> args(argv, argv + argc);
  static char tabular[] = "--benchmark_counters_tabular=true";
  bool given = false;
  for (char* a : args)
    if (std::strncmp(a, "--benchmark_counters_tabular", 28) == 0) given = true;
  if (!given) args.insert(args.begin() + 1, tabular);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
