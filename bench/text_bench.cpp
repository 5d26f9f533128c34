#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/text/utf8.h"

namespace {

// A typical log line, and the same with ill-formed bytes in it.
const std::string VALID_LINE =
    "[SceneManager] Loaded scene Row: 20 Tallos, caf\xC3\xA9 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4";
const std::string BROKEN_LINE = "[Settings] Load: key \xFF\xFE\xC3 is not known. Detail=\x80\x81";

// Argument 0: well-formed text (the usual case); 1: ill-formed bytes to replace.
void BM_ToValidUtf8(benchmark::State& state) {
  const std::string& text = state.range(0) == 0 ? VALID_LINE : BROKEN_LINE;
  for (auto _ : state) benchmark::DoNotOptimize(engine::ToValidUtf8(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ToValidUtf8)->ArgName("broken")->Arg(0)->Arg(1);

// One log line through the whole path (cleaning included) into a capture sink.
void BM_LogLine(benchmark::State& state) {
  engine::ScopedLogCapture capture;
  for (auto _ : state) {
    engine::Log::Info(VALID_LINE);
    if (capture->Lines().size() > 4096) capture->Clear();
  }
}
BENCHMARK(BM_LogLine);

// Recording a sound play as the audio backend does.
void BM_RecordEntry(benchmark::State& state) {
  engine::EventRecorder::Clear();
  const nlohmann::json entry = {{"clip", "voice/en/count_7"}, {"volume", 1.0}, {"time", 3.25}};
  int64_t count = 0;
  for (auto _ : state) {
    engine::EventRecorder::Record("bench", entry);
    if (++count % 4096 == 0) engine::EventRecorder::Clear();
  }
  engine::EventRecorder::Clear();
}
BENCHMARK(BM_RecordEntry);

}  // namespace
