#pragma once
// A program's worth of settings holders on a store in a temporary file.
#include "model/AppModel.h"
#include "platform/registry/Registry.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsStore.h"
#include "settings/SetupPanel.h"
#include "settings/WindowTransparency.h"
#include "tests/support/CaseName.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/SettledSaves.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace dravik::test {

class FakeWindow : public WindowTransparency {
public:
    void N50trans1Click() override {
        alpha = 150;
        blended = true;
        calls << QStringLiteral("50%");
    }
    void N0trans1Click() override {
        alpha = 255;
        blended = false;
        calls << QStringLiteral("0%");
    }
    bool isAlphaBlended() const override { return blended; }
    int alpha = 150; // the window starts blended at 150
    bool blended = true;
    QStringList calls;
};

// A program's holders before the load, and the store working on them. The timer and the
// period box start on other values than the load's fallback (10 s, "10"), so that a load that
// left them alone cannot pass for one that set them.
struct Program {
    Program() : panel(&window), store(model, panel, timer1, transparency, dialogs) {
        timer1.setInterval(7000);
        timer1.start();
        panel.Edit1()->setText(QStringLiteral("7"));
    }
    test::SettledSaves settled;
    QWidget window;
    SetupPanel panel;
    QTimer timer1;
    FakeWindow transparency;
    RecordingDialogs dialogs;
    AppModel model;
    SettingsStore store;
};

// Points the store at a file in a fresh temporary directory for the test's lifetime.
class StoreFile {
public:
    StoreFile() {
        path_ = dir_.filePath(QStringLiteral("registry.reg"));
        setenv("DRAVIK_REGISTRY", path_.toLocal8Bit().constData(), 1);
    }
    ~StoreFile() { unsetenv("DRAVIK_REGISTRY"); }

    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }
    std::string stdPath() const { return path_.toStdString(); }
    bool exists() const { return QFile::exists(path_); }

    QByteArray bytes() const {
        test::settleSaves();
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString text() const { return QString::fromUtf8(bytes()); }
    void write(const QByteArray &content) const {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // Store values the way another writer (or an earlier run) would.
    void put(const std::string &key, const std::string &name, const std::string &value) const {
        registry::Registry reg(stdPath());
        reg.openKey(key, true);
        reg.writeString(name, value);
        reg.closeKey();
    }
    void putMain(const std::string &name, const std::string &value) const {
        put(layout::MainKey, name, value);
    }

    // "" for a missing value, as the store reads it.
    std::string get(const std::string &key, const std::string &name) const {
        test::settleSaves();
        registry::Registry reg(stdPath());
        if (!reg.openKey(key, false))
            return {};
        std::string v = reg.readString(name);
        reg.closeKey();
        return v;
    }
    std::string getMain(const std::string &name) const { return get(layout::MainKey, name); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// The store's own text, for files a test writes by hand.
inline const QByteArray Header = "Windows Registry Editor Version 5.00\r\n\r\n";
inline const QByteArray MainSection =
    "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\r\n";
inline QByteArray driveSection(char letter) {
    return "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\" + QByteArray(1, letter) +
           "]\r\n";
}

// Set-aside copies of an unreadable store, next to it.
inline QStringList setAside(const StoreFile &file) {
    return QDir(file.dir()).entryList({QStringLiteral("registry.reg.unreadable-*")}, QDir::Files);
}

} // namespace dravik::test
