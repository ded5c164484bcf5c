// One scan of all letters through the volume layer, beside the floor measured in the same
// run: one read of the mount table plus one statvfs per drive, called directly. The scan is
// measured twice: as the program runs it, with the mounts watched and nothing changed (the
// table is not read), and looking the drives up again every time, as without the watch.
#include "platform/volumes/LinuxVolumes.h"

#include <benchmark/benchmark.h>
#include <libmount/libmount.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

using namespace dravik::volumes;

std::unique_ptr<LinuxVolumes> makeLayer(MemoryLetterStore &store, bool watch = true) {
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    o.watchChanges = watch;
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

void scanThroughLayer(benchmark::State &state, bool watch) {
    MemoryLetterStore store;
    auto v = makeLayer(store, watch);
    scanToTheEnd(*v); // the probe started, labels probed once
    int drives = 0;
    for (char l = 'C'; l <= 'Z'; ++l)
        drives += v->diskFreeSpace(l) ? 1 : 0;
    const int reads = v->mountTableReads();
    for (auto _ : state) {
        scanToTheEnd(*v);
        askAllLetters(*v);
    }
    state.counters["drives"] = drives;
    state.counters["table_reads_per_scan"] =
        benchmark::Counter(v->mountTableReads() - reads, benchmark::Counter::kAvgIterations);
}

void BM_ScanThroughLayer(benchmark::State &state) { scanThroughLayer(state, true); }
BENCHMARK(BM_ScanThroughLayer)->Unit(benchmark::kMicrosecond);

void BM_ScanLookingDrivesUpEveryTime(benchmark::State &state) { scanThroughLayer(state, false); }
BENCHMARK(BM_ScanLookingDrivesUpEveryTime)->Unit(benchmark::kMicrosecond);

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

// As root the benchmark runs in a mount namespace of its own with eight RAM disks more, so
// that it meets about as many drives as a desktop has (DRAVIK_BENCH_RAM_DISKS to change).
int main(int argc, char **argv) {
    std::vector<std::string> made;
    std::string top;
    const char *wanted = std::getenv("DRAVIK_BENCH_RAM_DISKS");
    const int count = wanted ? std::atoi(wanted) : 8;
    // Before any thread exists: a threaded process cannot leave its mount namespace.
    if (count > 0 && ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
        std::string pattern = "/tmp/dravik-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            top = pattern;
            for (int i = 0; i < count; ++i) {
                const std::string dir = top + "/ram" + std::to_string(i);
                if (::mkdir(dir.c_str(), 0700) == 0 &&
                    ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") == 0)
                    made.push_back(dir);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("ram_disks_added", std::to_string(made.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string &dir : made) {
        ::umount2(dir.c_str(), MNT_DETACH);
        ::rmdir(dir.c_str());
    }
    if (!top.empty())
        ::rmdir(top.c_str());
    return 0;
}
