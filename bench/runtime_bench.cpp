// The run-time's hot paths against their peers:
//   - a cached call by name against a plain indirect call of the same routine (target: within
//     1.5 times);
//   - a repeated load of the 53 library names a posting routine loads before every accounting
//     call, all already loaded (target: under 100 ns a load).
// Run: cmake --preset release && cmake --build --preset release && build/release/bin/runtime_bench
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "runtime/call_site.hpp"

extern "C" int bench_target(void* a, void* b, void* c, void* d);

namespace {

char g_a = 'a', g_b = 'b';
int g_c = 0, g_d = 0;

void BM_IndirectCall(benchmark::State& state) {
  int (*volatile target)(void*, void*, void*, void*) = &bench_target;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target(&g_a, &g_b, &g_c, &g_d));
  }
}
BENCHMARK(BM_IndirectCall);

void BM_CachedCallByName(benchmark::State& state) {
  void* entry = nullptr;
  auto* fn = &bench_target;
  std::memcpy(&entry, &fn, sizeof entry);
  rt_register("BENCHR01", entry);
  cambio::rt::CallSite site{"Benchr01"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(site(&g_a, &g_b, &g_c, &g_d));
  }
  rt_unregister("BENCHR01");
}
BENCHMARK(BM_CachedCallByName);

// 53 library names, all provided by the reference host library through modules.txt.
std::vector<std::string> g_names;

void prepare_libraries() {
  const auto folder = std::filesystem::temp_directory_path() / "cambio-bench-modules";
  std::filesystem::create_directories(folder);
  const auto host = folder / "libcambio-host.so";
  std::filesystem::remove(host);
  std::filesystem::create_symlink(std::string(CAMBIO_MODULE_DIR) + "/libcambio-host.so", host);
  std::ofstream aliases(folder / "modules.txt");
  g_names.push_back("keplservice.dll");
  for (int i = 1; i <= 37; ++i) g_names.push_back(fmt::format("hostmodule{:02}.dll", i));
  for (int i = 1; i <= 11; ++i) g_names.push_back(fmt::format("lending-module-{:02}.dll", i));
  for (int i = 1; i <= 4; ++i) g_names.push_back(fmt::format("further{:02}.dll", i));
  for (const auto& name : g_names) aliases << name << " libcambio-host.so\n";
  aliases.close();
  rt_set_module_path(folder.c_str());
  for (const auto& name : g_names) {
    if (rt_load_library(name.c_str()) == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", name.c_str());
      std::exit(1);
    }
  }
}

void BM_RepeatedLoadOf53Libraries(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& name : g_names) benchmark::DoNotOptimize(rt_load_library(name.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g_names.size()));
}
BENCHMARK(BM_RepeatedLoadOf53Libraries);

// Keeps each benchmark's time per iteration, in nanoseconds, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        ns_[run.benchmark_name()] =
            run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      }
    }
  }
  double ns(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  prepare_libraries();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double indirect = reporter.ns("BM_IndirectCall");
  const double cached = reporter.ns("BM_CachedCallByName");
  const double load =
      reporter.ns("BM_RepeatedLoadOf53Libraries") / static_cast<double>(g_names.size());
  if (indirect > 0 && cached > 0) {
    std::printf("cached call by name / indirect call: %.2fx (target: within 1.50x) %s\n",
                cached / indirect, cached / indirect <= 1.5 ? "met" : "MISSED");
  }
  if (load > 0) {
    std::printf("repeated load of an already-loaded library: %.1f ns (target: under 100 ns) %s\n",
                load, load < 100 ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
