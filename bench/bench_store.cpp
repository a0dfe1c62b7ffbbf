// The settings store against a store of many keys (1,000 to 100,000): its text written and read,
// a save and a load through the file (with its sync), the store as the state dumps show it, and a
// recording's header (which holds the store) read back. Each should grow in step with the keys;
// the counters give the time per key.
//   build/release/bench/bench_store
// The simulator's one-second run on a 100,000-key store (what a player with --data or --record
// meets) is timed by hand in docs/sim.md.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/host/file_store.h"
#include "engine/log.h"
#include "recording.h"
#include "state_dump.h"

using namespace engine;

namespace {

std::map<std::string, StoredValue> manyKeys(int64_t count) {
    std::map<std::string, StoredValue> values;
    for (int64_t i = 0; i < count; ++i) {
        const std::string key = "ts_" + std::to_string(i % 4 + 1) + "_ls_" + std::to_string(i);
        values[key] = StoredValue{i % 3 ? StoredValue::Kind::Int : StoredValue::Kind::Bool,
                                  static_cast<int32_t>(i % 3 ? i * 7 : i % 2)};
    }
    return values;
}

std::string scratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "js-bench-XXXXXX").string();
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

void perKey(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StoreTextWritten(benchmark::State& state) {
    const auto values = manyKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(formatStoreText(values));
    perKey(state);
}

void BM_StoreTextRead(benchmark::State& state) {
    const std::string text = formatStoreText(manyKeys(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseStoreText(text.data(), text.size()));
    perKey(state);
}

void BM_StoreSavedAndLoaded(benchmark::State& state) {
    const auto values = manyKeys(state.range(0));
    const std::string folder = scratchFolder();
    setLogSink([](LogLevel, const std::string&) {});
    for (auto _ : state) {
        FileKeyValueBackend store(folder + "/settings.store");
        std::map<std::string, StoredValue> loaded;
        store.load(loaded);
        if (!store.save(values)) state.SkipWithError("the save failed");
    }
    setLogSink(nullptr);
    std::filesystem::remove_all(folder);
    perKey(state);
}

void BM_StoreInADump(benchmark::State& state) {
    const auto values = manyKeys(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(recording::storeJson(values).dump());
    perKey(state);
}

void BM_RecordingHeaderRead(benchmark::State& state) {
    recording::Recording header;
    header.seed = 1;
    header.frameWidth = 1280;
    header.frameHeight = 720;
    header.store = manyKeys(state.range(0));
    const std::string folder = scratchFolder();
    const std::string path = folder + "/header.rec";
    {
        recording::Recorder recorder;
        std::string error;
        if (!recorder.open(path, header, error)) state.SkipWithError(error.c_str());
        recorder.finish("{}");
    }
    for (auto _ : state) {
        recording::Recording read;
        std::string error;
        if (!recording::readRecording(path, read, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(read.store.size());
    }
    std::filesystem::remove_all(folder);
    perKey(state);
}

}  // namespace

BENCHMARK(BM_StoreTextWritten)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTextRead)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSavedAndLoaded)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInADump)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingHeaderRead)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
