#pragma once
// The main window as the program builds it, with doubles for the drives, the file manager,
// the door and the dialogs, and the real store on a temporary file.
#include "app/Unit1.h"
#include "platform/door/OpticalDoor.h"
#include "platform/shell/Launcher.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/SettledSaves.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace dravik::test {

// Drives with a mount point and, for optical ones, a device node.
class MountedVolumes : public testing::FakeVolumes {
public:
    std::map<char, std::string> mountPoints;
    std::map<char, std::string> deviceNodes;
    std::string mountPoint(char letter) override {
        auto it = mountPoints.find(letter);
        return it == mountPoints.end() ? std::string() : it->second;
    }
    std::string deviceNode(char letter) override {
        auto it = deviceNodes.find(letter);
        return it == deviceNodes.end() ? std::string() : it->second;
    }
};

// A drive of that type, with or without a medium.
inline testing::FakeDrive drive(int type, std::optional<volumes::VolumeInformation> info,
                                std::optional<volumes::FreeSpace> space) {
    testing::FakeDrive d;
    d.type = type;
    d.info = std::move(info);
    d.space = space;
    return d;
}

class RecordingLauncher : public Launcher {
public:
    bool openFolder(const QByteArray &path, LaunchFailed) override {
        folders << QString::fromUtf8(path);
        return true;
    }
    bool openUri(const QString &uri) override {
        uris << uri;
        return true;
    }
    QStringList folders, uris;
};

class RecordingDoor : public OpticalDoor {
public:
    struct Call {
        QString device;
        Move how;
        bool operator==(const Call &) const = default;
    };
    bool move(const QString &device, Move how) override {
        calls.push_back({device, how});
        return true;
    }
    std::vector<Call> calls;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
    }

    // Starts the window with the drives set up in `volumes` beforehand.
    void start(std::unique_ptr<MountedVolumes> v) {
        test::settleSaves();
        volumes = v.get();
        auto launch = std::make_unique<RecordingLauncher>();
        launcher = launch.get();
        auto d = std::make_unique<RecordingDoor>();
        door = d.get();
        auto boxes = std::make_unique<RecordingDialogs>();
        dialogs = boxes.get();
        TForm1Services services{std::move(v), std::move(boxes), std::move(launch), std::move(d)};
        form = std::make_unique<TForm1>(std::move(services));
    }

    QTemporaryDir dir;
    MountedVolumes *volumes = nullptr;
    RecordingLauncher *launcher = nullptr;
    RecordingDoor *door = nullptr;
    RecordingDialogs *dialogs = nullptr;
    std::unique_ptr<TForm1> form;
};

} // namespace dravik::test
