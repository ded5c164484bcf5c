#pragma once
// The main window as the program builds it, on a store in a temporary file, with drives whose
// mount points are temporary folders, recorded dialogs and a recording launcher.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/Unit1.h"
#include "links/DriveMenu.h"
#include "links/FavoriteLinks.h"
#include "links/LabelEditors.h"
#include "links/LinkValues.h"
#include "platform/folders/HelperLister.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FolderList.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PanelControls.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsStore.h"
#include "strip/DriveRows.h"
#include "tests/support/CaseName.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/SettledSaves.h"
#include "window/MainMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <utility>
#include <vector>

namespace dravik::test {

class MountedVolumes : public testing::FakeVolumes {
public:
    std::map<char, std::string> mounts;
    std::string mountPoint(char letter) override {
        auto it = mounts.find(letter);
        return it == mounts.end() ? std::string() : it->second;
    }
};

// Records what it is asked to open; works = false refuses at once, and failLater(why) is what
// the desktop reports afterwards for the last folder asked.
class RecordingLauncher : public Launcher {
public:
    bool openFolder(const QByteArray &path, LaunchFailed failed) override {
        folders << QString::fromUtf8(path);
        folderBytes << path;
        lastFailed = std::move(failed);
        return works;
    }
    bool openUri(const QString &uri) override {
        uris << uri;
        return works;
    }
    void failLater(const QString &why) {
        if (lastFailed)
            lastFailed(why);
    }
    QStringList folders, uris;
    QList<QByteArray> folderBytes;
    LaunchFailed lastFailed;
    bool works = true;
};

// Turns a folder read-only: a read-only bind mount of itself, in the test's private mount
// namespace. Undone with umount2(folder, MNT_DETACH).
inline bool makeReadOnly(const QString &folder) {
    const QByteArray dir = folder.toLocal8Bit();
    if (!privateMountsAvailable ||
        mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        return true;
    umount2(dir.constData(), MNT_DETACH);
    return false;
}

using StoredValues = std::vector<std::pair<std::string, std::string>>;

class LinksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(storeDir.isValid());
        ASSERT_TRUE(drives.isValid());
        storePath = storeDir.filePath(QStringLiteral("registry.reg"));
        qputenv("DRAVIK_REGISTRY", storePath.toUtf8());
    }
    void TearDown() override {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
        form.reset();
        if (readOnly)
            umount2(storeDir.path().toLocal8Bit().constData(), MNT_DETACH);
    }

    // Drive C: and D: present, each mounted on a folder of its own with a few subfolders.
    void start() {
        test::settleSaves();
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        v->drives['D'] = testing::FakeDrive{};
        v->mounts['C'] = root('C').toStdString();
        v->mounts['D'] = root('D').toStdString();
        for (const char *sub : {"C/Documents/Letters", "C/Music", "D/Photos", "D/Films"})
            QDir(drives.path()).mkpath(QString::fromLatin1(sub));
        if (beforeStart)
            beforeStart(*v);
        volumes = v.get();
        auto d = std::make_unique<RecordingDialogs>();
        dialogs = d.get();
        TForm1Services services;
        if (desktopLauncher) {
            services.launcher = std::make_unique<DesktopLauncher>();
            launcher = nullptr;
        } else {
            auto l = std::make_unique<RecordingLauncher>();
            launcher = l.get();
            services.launcher = std::move(l);
        }
        services.volumes = std::move(v);
        services.dialogs = std::move(d);
        services.lister = std::make_unique<folders::HelperLister>(DRAVIK_LISTER_PATH);
        form = std::make_unique<TForm1>(std::move(services));
        form->refresh();
    }
    void restart() {
        form.reset();
        start();
    }
    QString root(char letter) const { return drives.filePath(QString(QLatin1Char(letter))); }
    QByteArray rootBytes(char letter) const { return root(letter).toUtf8(); }
    static int slotOf(char letter) { return int(letter - 'C') + 1; }

    // The store as a file with these drive values, written before start().
    void writeStore(const QString &driveSections) { writeStoreBytes(driveSections.toUtf8()); }
    // The same with sections of any bytes (a path in another encoding).
    void writeStoreBytes(const QByteArray &driveSections) {
        QFile f(storePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n\n" +
                driveSections);
    }
    // The values of a drive's subkey as the file holds them now, in their order.
    StoredValues stored(char letter) const {
        test::settleSaves();
        registry::Registry reg(storePath.toStdString());
        StoredValues values;
        if (reg.openKey(layout::driveKey(slotOf(letter)), false))
            for (const std::string &name : reg.valueNames())
                values.emplace_back(name, reg.readString(name));
        return values;
    }
    StoredValues storedLinks(char letter) const {
        StoredValues links;
        for (auto &v : stored(letter))
            if (layout::isLinkValueName(v.first))
                links.push_back(v);
        return links;
    }
    QString storeBytes() const {
        test::settleSaves();
        QFile f(storePath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // From now on the store's folder refuses every write (root only).
    bool refuseWrites() {
        test::settleSaves(); // what came before was written
        readOnly = makeReadOnly(storeDir.path());
        return readOnly;
    }

    QMenu *menu(char letter) const {
        return rowControl<QMenu>(form.get(), row::Menu, slotOf(letter));
    }
    QStringList captions(char letter) const {
        QStringList out;
        for (QAction *a : menu(letter)->actions())
            out << captionOf(a);
        return out;
    }
    QStringList names(char letter) const {
        QStringList out;
        for (QAction *a : menu(letter)->actions())
            out << a->objectName();
        return out;
    }
    QAction *item(char letter, const QString &caption) const {
        for (QAction *a : menu(letter)->actions())
            if (captionOf(a) == caption)
                return a;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return nullptr;
    }
    void choose(char letter, const QString &caption) {
        if (QAction *a = item(letter, caption))
            a->trigger();
    }

    FavoriteLinks &links() const { return form->favoriteLinks(); }
    const AddLinkPanel &addPanel() const { return links().addLinkPanel(); }
    const RemoveLinkPanel &removePanel() const { return links().removeLinkPanel(); }
    FolderList *folders() const { return addPanel().DirectoryListBox1; }
    folders::HelperLister &lister() const {
        return dynamic_cast<folders::HelperLister &>(folders()->lister());
    }
    // Until the open folder's subfolders have all arrived (or it cannot be read).
    void awaitListed() const {
        using folders::ListingState;
        const ListingState s = folders()->listing();
        if (s == ListingState::Listed || s == ListingState::Gone || s == ListingState::Failed)
            return;
        QSignalSpy listed(folders(), &FolderList::listed);
        ASSERT_TRUE(listed.wait(10000)) << "the folder list never finished listing";
    }
    // The lines of the folder list as shown, and the folders they stand for.
    QStringList folderLines() const {
        QStringList out;
        for (int i = 0; i < folders()->count(); ++i)
            out << folders()->item(i)->text().trimmed();
        return out;
    }
    QList<QByteArray> folderPaths() const {
        QList<QByteArray> out;
        for (int i = 0; i < folders()->count(); ++i)
            out << FolderList::folderOf(folders()->item(i));
        return out;
    }
    QStringList listRows() const {
        QStringList out;
        const QAbstractItemModel *rows = removePanel().ListBox1->model();
        for (int i = 0; i < rows->rowCount(); ++i)
            out << rows->index(i, 0).data().toString();
        return out;
    }

    // "Add Link" on the drive, the folder opened in the list, "Add to Favorite Links".
    void addFavorite(char letter, const QString &folder) {
        choose(letter, drive_menu::AddLink);
        ASSERT_TRUE(folders()->setDirectory(folder.toUtf8())) << folder.toStdString();
        addPanel().SpeedButton5->click();
    }
    void removeRow(char letter, int row) {
        choose(letter, drive_menu::RemoveLink);
        removePanel().ListBox1->setCurrentIndex(removePanel().ListBox1->model()->index(row, 0));
        removePanel().SpeedButton7->click();
    }

    QTemporaryDir storeDir;
    QTemporaryDir drives; // C/ and D/ stand for the drives' mount points
    QString storePath;
    std::function<void(MountedVolumes &)> beforeStart;
    bool desktopLauncher = false; // the real one instead of the recording one (launcher null)
    MountedVolumes *volumes = nullptr;
    RecordingDialogs *dialogs = nullptr;
    RecordingLauncher *launcher = nullptr;
    std::unique_ptr<TForm1> form;
    bool readOnly = false;
};

inline QString lines(std::initializer_list<QString> parts) {
    return QStringList(parts).join(QChar(u'\r'));
}

} // namespace dravik::test
