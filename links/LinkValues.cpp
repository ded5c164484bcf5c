#include "links/LinkValues.h"

#include "model/DriveSlots.h"
#include "platform/registry/Registry.h"
#include "settings/RegistryLayout.h"

#include <string>
#include <vector>

namespace dravik {

using registry::Registry;
using registry::RootKey;

LinkWrite RewriteLinkValues(int slot, const QStringList &links) {
    if (slot < 1 || slot > DriveSlotCount)
        return {false, QStringLiteral("There is no drive %1.").arg(slot)};
    Registry reg(std::string(), RootKey::LocalMachine);
    QStringList problems;
    bool saved = true;
    try {
        reg.openKey(layout::driveKey(slot), true);
        // The names are taken before any deletion, so every old link value goes.
        const std::vector<std::string> names = reg.valueNames();
        for (const std::string &name : names)
            if (layout::isLinkValueName(name))
                reg.deleteValue(name);
        for (qsizetype k = 0; k < links.size(); ++k)
            reg.writeString("Link" + std::to_string(k + 1), links[k].toStdString());
        reg.closeKey();
    } catch (const std::exception &e) {
        saved = false;
        const QString path = QString::fromStdString(reg.path());
        const QString what = QString::fromStdString(e.what());
        problems << (what.contains(path)
                         ? QStringLiteral(
                               "Dravik could not save the favourite folders of drive %1:")
                               .arg(QLatin1Char(driveLetter(slot)))
                         : QStringLiteral("Dravik could not save the favourite folders of drive "
                                          "%1 (%2):")
                               .arg(QLatin1Char(driveLetter(slot)))
                               .arg(path))
                 << what;
    }
    // Notices that did not stop the write (a corrupt file set aside) are told too.
    for (const std::string &p : reg.takeProblems())
        problems << QString::fromStdString(p);
    return {saved, problems.join(QChar(u'\r'))};
}

} // namespace dravik
