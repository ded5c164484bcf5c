// The store under the settings' load and save: a full save is one commit of the main key's
// twelve values and the Label of each of the 24 drive keys; the load reads the twelve values
// and every drive's Label and links.
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using dravik::registry::Registry;

constexpr const char *kMainKey = "Software\\Olmesta Corporation\\Dravik";
constexpr const char *kLetters = "CDEFGHIJKLMNOPQRSTUVWXYZ";

std::string driveKey(char letter) {
    std::string key = kMainKey;
    key += '\\';
    key += letter;
    return key;
}

// A store in a fresh directory under base, removed at the end.
class TempStore {
public:
    explicit TempStore(const std::string &base) {
        std::string pattern = base + "/dravik-registry-bench-XXXXXX";
        if (::mkdtemp(pattern.data()))
            dir_ = pattern;
    }
    ~TempStore() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return !dir_.empty(); }
    std::string path() const { return dir_ + "/registry.reg"; }

private:
    std::string dir_;
};

// round: 0 stores what is stored already; other rounds change the period (one value) or
// every value, as `changes` says.
enum Changes { kNothing, kOneValue, kEveryValue };

void fullSave(const std::string &path, Changes changes = kNothing, long round = 0) {
    const std::string mark = changes == kNothing ? std::string() : std::to_string(round % 2);
    Registry reg(path);
    reg.deferCommits();
    reg.openKey(kMainKey, true);
    for (const char *name :
         {"Color1", "Color2", "Color3", "Color4", "Color5", "LabelType", "TypeFormat", "ShowType",
          "ShowSize", "UpdateTime", "Trans", "Direction"})
        reg.writeString(name, std::string_view(name) == "UpdateTime"
                                  ? "10" + mark
                                  : "16711935" + (changes == kEveryValue ? mark : std::string()));
    reg.closeKey();
    for (const char *letter = kLetters; *letter; ++letter) {
        reg.openKey(driveKey(*letter), true);
        reg.writeString("Label", std::string("Drive ") + *letter +
                                     (changes == kEveryValue ? mark : std::string()));
        reg.closeKey();
    }
    reg.commit();
}

// A saved store with a few links, as a user's would be.
void seed(const std::string &path) {
    fullSave(path);
    Registry reg(path);
    for (const char letter : {'C', 'D', 'E'}) {
        reg.openKey(driveKey(letter), true);
        for (int i = 1; i <= 4; ++i)
            reg.writeString("Link" + std::to_string(i),
                            std::string(1, letter) + ":\\Users\\me\\Folder " + std::to_string(i));
        reg.closeKey();
    }
}

const char *baseDir(int which) { return which == 0 ? "/dev/shm" : "/tmp"; }

void BM_FullSave(benchmark::State &state) {
    TempStore store(baseDir(static_cast<int>(state.range(0))));
    if (!store.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    seed(store.path());
    for (auto _ : state)
        fullSave(store.path());
    state.SetLabel(std::string(baseDir(static_cast<int>(state.range(0)))) +
                   ", 36 values in one commit");
}
BENCHMARK(BM_FullSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A save after the user changed settings: one value (the period), or every value (25 keys
// that each must be rewritten).
void BM_FullSaveChanged(benchmark::State &state) {
    const int base = static_cast<int>(state.range(0));
    const auto changes = static_cast<Changes>(state.range(1));
    TempStore store(baseDir(base));
    if (!store.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    seed(store.path());
    long round = 0;
    for (auto _ : state)
        fullSave(store.path(), changes, ++round);
    state.SetLabel(std::string(baseDir(base)) +
                   (changes == kOneValue ? ", one value changed" : ", every value changed"));
}
BENCHMARK(BM_FullSaveChanged)
    ->Args({0, kOneValue})
    ->Args({1, kOneValue})
    ->Args({0, kEveryValue})
    ->Args({1, kEveryValue})
    ->Unit(benchmark::kMicrosecond);

// The settings load: the keys made sure of, the main key's twelve values, each drive key's
// Label and links.
void loadSettings(const std::string &path) {
    Registry reg(path);
    reg.deferCommits();
    if (!reg.keyExists(kMainKey))
        reg.createKey(kMainKey);
    for (const char *letter = kLetters; *letter; ++letter)
        if (!reg.keyExists(driveKey(*letter)))
            reg.createKey(driveKey(*letter));
    reg.commit();
    reg.openKey(kMainKey, false);
    for (const char *name : {"TypeFormat", "ShowType", "ShowSize", "Color1", "Color2", "Color3",
                             "Color4", "Color5", "LabelType", "Direction", "Trans", "UpdateTime"})
        benchmark::DoNotOptimize(reg.readString(name));
    for (const char *letter = kLetters; *letter; ++letter) {
        reg.openKey(driveKey(*letter), false);
        benchmark::DoNotOptimize(reg.readString("Label"));
        for (const auto &name : reg.valueNames())
            if (name.find("Link") != std::string::npos)
                benchmark::DoNotOptimize(reg.readString(name));
        reg.closeKey();
    }
}

void BM_LoadSettings(benchmark::State &state) {
    TempStore store("/dev/shm");
    seed(store.path());
    for (auto _ : state)
        loadSettings(store.path());
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

// A store with `links` favourite folders spread over the 24 drives, each path about 100
// bytes: 10,000 links make about 1 MB, 580,000 about 58 MB (the largest store reported).
void writeStoreWithLinks(const std::string &path, long links) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    text.append("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n");
    for (const char *name :
         {"Color1", "Color2", "Color3", "Color4", "Color5", "LabelType", "TypeFormat", "ShowType",
          "ShowSize", "UpdateTime", "Trans", "Direction"})
        text.append("\"").append(name).append("\"=\"1\"\n");
    const long perDrive = links / 24;
    for (const char *letter = kLetters; *letter; ++letter) {
        text.append("\n[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\")
            .append(1, *letter)
            .append("]\n\"Label\"=\"Drive ")
            .append(1, *letter)
            .append("\"\n");
        for (long i = 1; i <= perDrive; ++i)
            text.append("\"Link")
                .append(std::to_string(i))
                .append("\"=\"/home/someone/Documents/Projects/a folder with a longer name/")
                .append("and one more level/item ")
                .append(std::to_string(i))
                .append("\"\n");
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void BM_LoadSettingsWithLinks(benchmark::State &state) {
    TempStore store("/dev/shm");
    writeStoreWithLinks(store.path(), state.range(0));
    for (auto _ : state)
        loadSettings(store.path());
    state.SetLabel(std::to_string(std::filesystem::file_size(store.path()) / 1024) + " KiB");
}
BENCHMARK(BM_LoadSettingsWithLinks)
    ->Arg(10000)
    ->Arg(580000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The full save on such a store, after the user changed a setting: one rewrite of the file.
void BM_FullSaveWithLinks(benchmark::State &state) {
    const int base = static_cast<int>(state.range(1));
    TempStore store(baseDir(base));
    writeStoreWithLinks(store.path(), state.range(0));
    long round = 0;
    for (auto _ : state)
        fullSave(store.path(), kOneValue, ++round);
    state.SetLabel(std::string(baseDir(base)) + ", " +
                   std::to_string(std::filesystem::file_size(store.path()) / 1024) + " KiB");
}
BENCHMARK(BM_FullSaveWithLinks)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({580000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Parsing grows linearly with the file: n values spread over n / 10 keys.
void BM_LoadLargeStore(benchmark::State &state) {
    TempStore store("/dev/shm");
    const auto count = static_cast<int>(state.range(0));
    {
        std::string text = "Windows Registry Editor Version 5.00\n\n";
        for (int key = 0; key < count / 10; ++key) {
            text.append("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\K")
                .append(std::to_string(key))
                .append("]\n");
            for (int i = 0; i < 10; ++i)
                text.append("\"Value")
                    .append(std::to_string(i))
                    .append("\"=\"some \\\"text\\\" \\\\ here\"\n");
            text += '\n';
        }
        std::ofstream(store.path(), std::ios::binary) << text;
    }
    for (auto _ : state) {
        Registry reg(store.path());
        benchmark::DoNotOptimize(reg.keyExists(kMainKey));
        if (!reg.takeProblems().empty())
            state.SkipWithError("the generated store does not load");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadLargeStore)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
