// The size hint of real disks, read through the volume layer and the probe as the program reads
// them, against what df says of the same file system: used as df counts it, free as the user
// may still write, root's reserve on a line of its own, every mount point, the share used.
// In a private mount namespace (root only); the loop devices are the machine's.
#include "model/AppModel.h"
#include "platform/volumes/LetterMap.h"
#include "platform/volumes/LinuxVolumes.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveStrip.h"
#include "tests/support/PrivateMounts.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace dravik;

namespace {

// What a command printed on stdout, or nullopt when it failed.
std::optional<std::string> output(const std::string &command) {
    FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    return text;
}

bool haveTool(const char *name) { return output(std::string("command -v ") + name).has_value(); }

struct DfLine {
    std::uint64_t size = 0, used = 0, avail = 0;
    int percent = -1;
};

// df's own figures, in bytes.
std::optional<DfLine> df(const std::string &path) {
    const auto text = output("df -B1 --output=size,used,avail,pcent '" + path + "'");
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::string header;
    std::getline(in, header);
    DfLine line;
    std::string percent;
    if (!(in >> line.size >> line.used >> line.avail >> percent) || percent.empty() ||
        percent.back() != '%')
        return std::nullopt;
    line.percent = std::stoi(percent);
    return line;
}

QString bytes(std::uint64_t n) {
    // The separators the scan is given below.
    return QLocale(QLocale::English).toString(qulonglong(n)) + QStringLiteral(" b");
}

std::uint64_t numberIn(const QString &line) {
    QString digits;
    for (const QChar c : line)
        if (c.isDigit())
            digits += c;
    return digits.toULongLong();
}

struct DiskCase {
    const char *what;
    const char *fileSystem;       // "ext4" (a loop image, 5 % reserved) or "tmpfs"
    const char *label;            // of the ext4 image
    std::vector<const char *> at; // where it is mounted, the first by itself, the rest bound
    bool reserved;                // whether df finds blocks only root may use
};

class RealDiskHints : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        if (!test::privateMountsAvailable)
            GTEST_SKIP() << "needs root for a private mount namespace";
        for (const char *tool : {"mkfs.ext4", "losetup", "truncate", "df"})
            if (!haveTool(tool))
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(tmp_.isValid());
    }
    void TearDown() override {
        for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (!loop_.empty())
            (void)!std::system(("losetup -d " + loop_ + " 2>/dev/null").c_str());
    }

    std::string place(const char *relative) {
        const QString path = tmp_.filePath(QString::fromUtf8(relative));
        EXPECT_TRUE(QDir().mkpath(path));
        return path.toStdString();
    }

    // Makes the case's file system and mounts it at every place it names.
    void mountCase(const DiskCase &c) {
        const std::string first = place(c.at.front());
        if (std::string(c.fileSystem) == "ext4") {
            const std::string image = tmp_.filePath(QStringLiteral("disk.img")).toStdString();
            ASSERT_TRUE(output("truncate -s 32M " + image + " && mkfs.ext4 -q -F -m 5 -L '" +
                               c.label + "' " + image))
                << "mkfs.ext4 failed";
            const auto loop = output("losetup --find --show " + image);
            ASSERT_TRUE(loop) << "no loop device";
            loop_ = loop->substr(0, loop->find('\n'));
            ASSERT_EQ(::mount(loop_.c_str(), first.c_str(), "ext4", 0, nullptr), 0) << first;
        } else {
            ASSERT_EQ(::mount("tmpfs", first.c_str(), "tmpfs", 0, "size=4m"), 0) << first;
        }
        mounted_.push_back(first);
        for (size_t i = 1; i < c.at.size(); ++i) {
            const std::string more = place(c.at[i]);
            ASSERT_EQ(::mount(first.c_str(), more.c_str(), nullptr, MS_BIND, nullptr), 0) << more;
            mounted_.push_back(more);
        }
    }

    QTemporaryDir tmp_;
    std::vector<std::string> mounted_;
    std::string loop_;
};

TEST_P(RealDiskHints, HintTellsWhatDfTellsAndTheLinesAddUpToTheTotal) {
    const DiskCase &c = GetParam();
    mountCase(c);
    if (HasFatalFailure())
        return;
    const std::string first = mounted_.front();

    QWidget form;
    QMenu *menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    AppModel model;
    volumes::MemoryLetterStore letters;
    volumes::LinuxVolumesOptions options;
    options.probePath = DRAVIK_PROBE;
    options.letterStore = &letters;
    options.watchChanges = false; // every scan reads the mount table
    options.useUdev = false;      // the label from the disk itself, not a record of the loop's past
    volumes::LinuxVolumes volumes(options);
    DriveStrip strip(&form, model, volumes);
    strip.scan().setSeparators({QStringLiteral("."), QStringLiteral(",")});
    strip.gen(menu);
    strip.disks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.scan().isWaiting(); }, 5000));

    char letter = 0;
    for (char l = 'D'; l <= 'Z' && !letter; ++l)
        if (volumes.mountPoint(l) == first)
            letter = l;
    ASSERT_NE(letter, 0) << "no drive mounted at " << first;
    const int slot = letter - 'C' + 1;
    auto *size = form.findChild<FrameworkLabel *>(QStringLiteral("LSize_%1").arg(slot));
    ASSERT_NE(size, nullptr);
    const QString hint = size->hint();
    const auto told = df(first);
    ASSERT_TRUE(told) << "df could not read " << first;
    ASSERT_EQ(told->used + told->avail < told->size, c.reserved)
        << "df does not find the reserve the case expects: " << c.what;

    const QString name = std::string(c.fileSystem) == "ext4" ? QString::fromUtf8(c.label) : "";
    QStringList expected{name + QStringLiteral(" (%1:) ").arg(letter) + c.fileSystem,
                         "Total Size: " + bytes(told->size), "Used Size: " + bytes(told->used),
                         "Free Size: " + bytes(told->avail)};
    if (c.reserved)
        expected << "Reserved for root: " + bytes(told->size - told->used - told->avail);
    for (const std::string &at : mounted_)
        expected << "Mounted at " + QString::fromStdString(at);
    expected << QStringLiteral("%1 % used").arg(told->percent);
    const QStringList lines = hint.split(QLatin1Char('\r'));
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString())
        << c.what;

    // Whatever the hint says, its sizes add up to its total.
    ASSERT_GE(lines.size(), 4);
    std::uint64_t parts = 0;
    for (const QString &line : lines.mid(2))
        if (line.endsWith(QLatin1String(" b")))
            parts += numberIn(line);
    EXPECT_EQ(parts, numberIn(lines[1])) << hint.toStdString();

    // The row still shows what the user may write.
    EXPECT_EQ(size->text(), QLocale(QLocale::English).toString(qulonglong(told->avail)));
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RealDiskHints,
    ::testing::Values(
        DiskCase{"ext4 with 5 % for root", "ext4", "Backup", {"media/me/Backup"}, true},
        DiskCase{"ext4 also bound elsewhere",
                 "ext4",
                 "Backup",
                 {"media/me/Backup", "srv/backup", "home/me/Backup copy"},
                 true},
        DiskCase{"tmpfs, nothing reserved", "tmpfs", "", {"scratch", "also"}, false}),
    [](const ::testing::TestParamInfo<DiskCase> &param) { return std::to_string(param.index); });

} // namespace
