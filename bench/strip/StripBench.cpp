// One full refresh (scan, then layout pass) of 24 present drives from a volume double, and of
// this machine's real drives through the real volume layer, on a shown window of the
// offscreen platform.
#include "platform/volumes/LinuxVolumes.h"
#include "platform/widgets/WindowFont.h"
#include "strip/DriveStrip.h"
#include "tests/support/FakeVolumes.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace dravik;

namespace {

// A shown strip window over any volume layer.
struct StripWindow {
    QWidget form;
    AppModel model;
    DriveStrip strip;

    explicit StripWindow(volumes::VolumeQueries &volumes) : strip(&form, model, volumes) {
        model.settings.SizeUnit = 4;
        form.resize(422, 354);
        form.setFont(windowFont());
        strip.gen(new QMenu(&form));
        form.show();
        strip.refresh();
        QApplication::processEvents();
    }
};

testing::FakeVolumes twentyFourDrives() {
    testing::FakeVolumes volumes;
    for (int n = 1; n <= DriveSlotCount; ++n)
        volumes.drives[driveLetter(n)] = {
            n % 3 == 0 ? volumes::DRIVE_REMOTE : volumes::DRIVE_FIXED,
            volumes::VolumeInformation{"Volume " + std::to_string(n), "ext4"},
            volumes::FreeSpace{std::uint64_t(n) * 7'000'000'001ull, 500'000'000'000ull},
            "server:/export/" + std::to_string(n)};
    return volumes;
}

struct Gadget {
    testing::FakeVolumes volumes = twentyFourDrives();
    StripWindow window{volumes};
    DriveStrip &strip = window.strip;
};

void BM_FullRefreshSteady(benchmark::State &state) {
    Gadget g;
    for (auto _ : state)
        g.strip.refresh();
}
BENCHMARK(BM_FullRefreshSteady)->Unit(benchmark::kMicrosecond);

// Every drive's free space changes on every refresh: new texts, refits and bars.
void BM_FullRefreshChanging(benchmark::State &state) {
    Gadget g;
    std::uint64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (auto &[letter, drive] : g.volumes.drives)
            drive.space->freeBytes += 4096 * 1024 * 1024ull + tick;
        g.strip.refresh();
    }
}
BENCHMARK(BM_FullRefreshChanging)->Unit(benchmark::kMicrosecond);

// Every drive fills and empties over and over: new texts and a bar whose free part moves
// by a column or two on every refresh.
void BM_FullRefreshMovingBars(benchmark::State &state) {
    Gadget g;
    std::uint64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (auto &[letter, drive] : g.volumes.drives)
            drive.space->freeBytes =
                (drive.space->freeBytes + 5'000'000'017ull + tick) % drive.space->totalBytes;
        g.strip.refresh();
    }
}
BENCHMARK(BM_FullRefreshMovingBars)->Unit(benchmark::kMicrosecond);

// The machine's own drives, with the probe process answering statvfs and label queries.
void BM_FullRefreshRealDrives(benchmark::State &state) {
    QTemporaryDir dir; // the letter map goes to a throwaway store
    qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
    volumes::LinuxVolumesOptions options;
    options.probePath = DRAVIK_PROBE_PATH;
    auto volumes = volumes::makeLinuxVolumes(options);
    StripWindow window(*volumes);
    for (auto _ : state)
        window.strip.refresh();
}
BENCHMARK(BM_FullRefreshRealDrives)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
