// One scan of all letters through the volume layer, beside the floor measured in the same
// run: one read of the mount table plus one statvfs per drive, called directly.
#include "platform/volumes/LinuxVolumes.h"

#include <benchmark/benchmark.h>
#include <libmount/libmount.h>
#include <poll.h>
#include <sys/statvfs.h>

#include <string>
#include <vector>

namespace {

using namespace dravik::volumes;

std::unique_ptr<LinuxVolumes> makeLayer(MemoryLetterStore &store) {
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    return std::make_unique<LinuxVolumes>(o);
}

// A scan to its end: the requests go out, the answers are taken in as the event loop would.
void scanToTheEnd(LinuxVolumes &v, char onlyLetter = 0) {
    v.beginScan(onlyLetter);
    v.takeAnswers();
    while (v.waiting()) {
        pollfd p{static_cast<int>(v.wakeHandle()), POLLIN, 0};
        ::poll(&p, 1, 10);
        v.takeAnswers();
    }
}

// What the scan of the program asks per letter.
void askAllLetters(LinuxVolumes &v) {
    for (char l = 'C'; l <= 'Z'; ++l) {
        benchmark::DoNotOptimize(v.driveType(l));
        benchmark::DoNotOptimize(v.volumeInformation(l));
        benchmark::DoNotOptimize(v.diskFreeSpace(l));
    }
}

void BM_ScanThroughLayer(benchmark::State &state) {
    MemoryLetterStore store;
    auto v = makeLayer(store);
    scanToTheEnd(*v); // the probe started, labels probed once
    int drives = 0;
    for (char l = 'C'; l <= 'Z'; ++l)
        drives += v->diskFreeSpace(l) ? 1 : 0;
    for (auto _ : state) {
        scanToTheEnd(*v);
        askAllLetters(*v);
    }
    state.counters["drives"] = drives;
}
BENCHMARK(BM_ScanThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_Floor(benchmark::State &state) {
    MemoryLetterStore store;
    auto v = makeLayer(store);
    scanToTheEnd(*v);
    std::vector<std::string> mountPoints;
    for (char l = 'C'; l <= 'Z'; ++l)
        if (v->diskFreeSpace(l))
            mountPoints.push_back(v->mountPoint(l));
    for (auto _ : state) {
        libmnt_table *table = mnt_new_table();
        mnt_table_parse_mtab(table, nullptr);
        benchmark::DoNotOptimize(table);
        mnt_unref_table(table);
        for (const std::string &m : mountPoints) {
            struct statvfs st {};
            benchmark::DoNotOptimize(::statvfs(m.c_str(), &st));
        }
    }
    state.counters["drives"] = static_cast<double>(mountPoints.size());
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

void BM_OneDriveRefresh(benchmark::State &state) {
    MemoryLetterStore store;
    auto v = makeLayer(store);
    scanToTheEnd(*v);
    for (auto _ : state) {
        scanToTheEnd(*v, 'C');
        benchmark::DoNotOptimize(v->diskFreeSpace('C'));
    }
}
BENCHMARK(BM_OneDriveRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
