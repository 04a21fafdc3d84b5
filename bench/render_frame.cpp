// Frame time of the render fixture scene at 1280x720 through the OpenGL back end (the software
// driver on machines without a GPU), at the lowest and the highest quality level.
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
    engine::EngineConfig config;
    config.assetsDir = std::string(PARKRIDER_SOURCE_DIR) + "/tests/fixtures/render";
    config.width = 1280;
    config.height = 720;
    engine::Engine engine(config);
    auto& render = engine.system<engine::RenderSystem>();
    engine::GlWindowSettings s;
    s.visible = false;
    try {
        render.setBackend(std::make_unique<engine::GlBackend>(s));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    engine.setQualityLevel(static_cast<int>(state.range(0)));
    engine.loadSceneNow("RenderBox");
    for (int i = 0; i < 5; ++i)
        engine.advanceFrame(1.0f / 60.0f);
    for (auto _ : state) {
        engine.advanceFrame(1.0f / 60.0f);
        benchmark::DoNotOptimize(render.framesDrawn());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
