// SPDX-License-Identifier: MIT
// The core's cost of one complete query on the sample network, as the window runs it: pick the
// start road, pick the destination, press 顯示. The network is loaded once, as at start-up.

#include "destination_candidates.h"
#include "greedy_route.h"
#include "road_loader.h"
#include "road_table_fixture.h"
#include "show_command.h"

#include <benchmark/benchmark.h>

namespace {

// The six rows of sample/db2.sql: the fixture's lengths and speeds are the sample's.
RoadTable SampleTable()
{
    return fixture::ExampleTable({"中山路", "中正路", "民生路", "民權路", "忠孝路", "仁愛路"});
}

// From the first road to the last: the query that passes every fork.
void BM_CompleteQuery(benchmark::State& bench, Criterion criterion)
{
    WorkingState state;
    if (const auto error = LoadRoadNetwork(SampleTable(), state)) {
        bench.SkipWithError(FormatLoadError(*error).c_str());
        return;
    }
    const ShowRequest request{"中山路", "仁愛路", criterion, "."};
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ChooseStartRoad(state, request.start_text));
        ChooseDestination(state, request.destination_text);
        ShowOutcome outcome = ShowRoute(state, request);
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != ShowOutcome::Kind::Result) {
            bench.SkipWithError("the query did not produce a route");
            return;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_CompleteQuery, length, Criterion::Length);
BENCHMARK_CAPTURE(BM_CompleteQuery, traffic, Criterion::Traffic);
BENCHMARK_CAPTURE(BM_CompleteQuery, time, Criterion::Time);

BENCHMARK_MAIN();
