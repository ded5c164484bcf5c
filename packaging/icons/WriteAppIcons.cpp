// Writes the program's icon into a hicolor tree: OUT/<n>x<n>/apps/<name>.png for every size.
#include "packaging/icons/AppIcon.h"

#include <QDir>
#include <QString>

#include <cstdio>

// Exits with 2 on a wrong argument count and 1 at the first icon that fails, leaving those already
// written in place.
int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR ICON_NAME\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : dravik::packaging::kAppIconSizes) {
        // One size fills both %2 marks, so 48 gives 48x48.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        // mkpath also succeeds when the folder already exists, so the tool can be run again.
        if (!QDir().mkpath(folder) || !dravik::packaging::drawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
