// A full scan of eight silent COM ports takes about 100 s of the unit's time; in virtual
// time it should cost the test suite next to nothing.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "link/SerialPort.h"
#include "sim/SimLine.h"
#include "sim/SimSerialDevice.h"

namespace {
void FindVOVOverEightSilentPorts(benchmark::State& state)
{
    for (auto _ : state) {
        CVirtualClock clock;
        CSimScheduler scheduler;
        std::deque<CSimLine> lines;
        CSimSerialDeviceProvider devices(clock);
        for (int nPort = 1; nPort <= 8; ++nPort)
            devices.Connect("\\\\.\\COM" + std::to_string(nPort), lines.emplace_back(scheduler));
        CPlatform platform(devices, clock);
        CSerialPort port(platform);
        std::string strStatus;
        benchmark::DoNotOptimize(port.FindVOV(&strStatus));
        state.counters["virtual_s"] = double(clock.NowMs()) / 1000.0;
    }
}
}  // namespace

BENCHMARK(FindVOVOverEightSilentPorts)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
