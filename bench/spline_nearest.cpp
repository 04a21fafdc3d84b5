// Nearest-point queries as the rider runs them: every rail touch-down, grind placement and landing
// plan asks for one at resolution 4 with 2 refinements.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/spline/Spline.h"

using namespace engine;

namespace {

Spline rail() {
    return Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}});
}

// A winding 12-knot line about 100 m long.
Spline winding() {
    std::vector<Vec3> points;
    for (int i = 0; i < 12; ++i)
        points.push_back({static_cast<float>(i % 2 == 0 ? 0 : 4), 0.3f * static_cast<float>(i),
                          9.0f * static_cast<float>(i)});
    return Spline::smooth(points);
}

void nearest(benchmark::State& state, const Spline& spline) {
    Vec3 q{1.0f, 0.5f, 0.0f};
    float sink = 0;
    for (auto _ : state) {
        q.z += 0.37f;
        if (q.z > 100.0f) q.z = 0.0f;
        sink += spline.nearestPoint(q, 4, 2).t;
    }
    benchmark::DoNotOptimize(sink);
}

void BM_NearestStraightRail(benchmark::State& state) {
    const Spline s = rail();
    s.length(); // arc-length table built outside the timing
    nearest(state, s);
}
BENCHMARK(BM_NearestStraightRail);

void BM_NearestWinding12Knots(benchmark::State& state) {
    const Spline s = winding();
    s.length();
    nearest(state, s);
}
BENCHMARK(BM_NearestWinding12Knots);

void BM_EvaluateWinding(benchmark::State& state) {
    const Spline s = winding();
    float t = 0;
    float sink = 0;
    for (auto _ : state) {
        t += 0.0013f;
        if (t > 1.0f) t = 0.0f;
        sink += s.evaluate(t).position.x;
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EvaluateWinding);

void BM_ArcLengthTableBuild(benchmark::State& state) {
    const Spline s = winding();
    for (auto _ : state) {
        Spline copy = s;
        copy.setClosed(false); // invalidates the table
        benchmark::DoNotOptimize(copy.length());
    }
}
BENCHMARK(BM_ArcLengthTableBuild);

} // namespace
