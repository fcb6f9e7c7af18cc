// One cycle of a mark's evaporation and diffusion on the 100 x 100 nest, with 100, 1,156 and 10,000 places
// marked (every 10th, 3rd or every place of each row and column, each topped up by a deposit per cycle as
// walking agents do). The time per cycle grows with the places marked, not with the nest; the counters give
// the places marked and the time per marked place.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kernel/marks.h"
#include "text/system.h"

namespace {

constexpr int32_t side = 100;

void MarkCycle(benchmark::State& state) {
    const auto spacing = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> open(static_cast<std::size_t>((side + 2) * (side + 2)), 0);
    for (int32_t x = 1; x <= side; ++x) {
        for (int32_t y = 1; y <= side; ++y) open[static_cast<std::size_t>(x * (side + 2) + y)] = 1;
    }
    TMarkDeclaration trail;
    trail.name = "trail";
    trail.evaporation = 0.01f;
    trail.diffusion = 0.05f;
    trail.floor = 0.02f;
    TMarks layers;
    layers.reset({trail}, side, side, open);
    // What a place between marked ones receives (below the floor) is dropped, so the same places stay marked from
    // cycle to cycle.
    std::vector<std::pair<int32_t, int32_t>> places;
    for (int32_t x = 1; x <= side; x += spacing) {
        for (int32_t y = 1; y <= side; y += spacing) places.emplace_back(x, y);
    }
    for (auto [x, y] : places) layers.deposit(0, x, y, 1.0f);
    for (auto _ : state) {
        for (auto [x, y] : places) layers.deposit(0, x, y, 0.06f);
        layers.step();
    }
    state.counters["marked_places"] = static_cast<double>(layers.markedPlaces(0));
    state.counters["ns_per_marked_place"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(places.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(MarkCycle)->Arg(10)->Arg(3)->Arg(1);

BENCHMARK_MAIN();
