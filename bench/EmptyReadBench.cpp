// The exchanges poll the wall clock between 1-byte reads, so the time an empty read takes
// sets how finely they see their own time-outs: with the normal set it should stay near 6 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/TermiosSerialDevice.h"
#include "tests/platform/PseudoTerminal.h"

namespace {
constexpr CCommTimeouts kNormalSet{1, 1, 5, 1, 5};

double MedianOf(std::vector<double> values)
{
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void EmptyReadNormalSet(benchmark::State& state)
{
    CPseudoTerminal pty;
    auto pDevice = pty.IsOpen() ? CTermiosSerialDevice::Open(pty.m_strSlavePath) : nullptr;
    if (pDevice == nullptr || !pDevice->SetTimeouts(kNormalSet)) {
        state.SkipWithError("cannot open a pseudo-terminal");
        return;
    }
    std::vector<double> readMs;
    for (auto _ : state) {
        char c = 0;
        DWORD nRead = 0;
        auto start = std::chrono::steady_clock::now();
        bool bRead = pDevice->Read(&c, 1, &nRead);
        readMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!bRead || nRead != 0) {
            state.SkipWithError("the empty line delivered a byte or failed");
            break;
        }
    }
    if (!readMs.empty()) {
        state.counters["median_ms"] = MedianOf(readMs);
        state.counters["max_ms"] = *std::max_element(readMs.begin(), readMs.end());
    }
}
}  // namespace

BENCHMARK(EmptyReadNormalSet)->Iterations(500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
