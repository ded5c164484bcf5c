// One full refresh (scan, then layout pass) of 24 present drives from a volume double, on a
// shown window of the offscreen platform.
#include "FakeVolumes.h"
#include "platform/widgets/WindowFont.h"
#include "strip/DriveStrip.h"

#include <QApplication>
#include <QMenu>
#include <benchmark/benchmark.h>

using namespace dravik;

namespace {

struct Gadget {
    QWidget form;
    AppModel model;
    testing::FakeVolumes volumes;
    DriveStrip strip{&form, model, volumes, [] { return QStringLiteral("Gbyt"); }};

    Gadget() {
        model.settings.SizeUnit = 4;
        for (int n = 1; n <= DriveSlotCount; ++n)
            volumes.drives[driveLetter(n)] = {
                n % 3 == 0 ? volumes::DRIVE_REMOTE : volumes::DRIVE_FIXED,
                volumes::VolumeInformation{"Volume " + std::to_string(n), "ext4"},
                volumes::FreeSpace{std::uint64_t(n) * 7'000'000'001ull, 500'000'000'000ull},
                "server:/export/" + std::to_string(n)};
        form.resize(422, 354);
        form.setFont(windowFont());
        strip.gen(new QMenu(&form));
        form.show();
        strip.refresh();
        QApplication::processEvents();
    }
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

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
