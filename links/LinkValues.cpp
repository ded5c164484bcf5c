#include "links/LinkValues.h"

#include "model/DriveSlots.h"
#include "platform/registry/Registry.h"
#include "settings/RegistryLayout.h"

#include <string>
#include <vector>

namespace dravik {

using registry::Registry;
using registry::RootKey;
using registry::ValueKind;

namespace {

std::string linkName(std::size_t k) { return "Link" + std::to_string(k + 1); }

// True when the drive's link values are Link1..LinkM in this order, spelt so: then the new
// list can be written over them in place, touching only what changed. A drive of many
// favourites then costs one pass, not a deletion of every value.
bool inOurOrder(const std::vector<std::string> &linkNames) {
    for (std::size_t k = 0; k < linkNames.size(); ++k)
        if (linkNames[k] != linkName(k))
            return false;
    return true;
}

void writeLinks(Registry &reg, const FolderLinks &links) {
    // The names are taken before any deletion, so every old link value is seen.
    std::vector<std::string> linkNames;
    for (std::string &name : reg.valueNames())
        if (layout::isLinkValueName(name))
            linkNames.push_back(std::move(name));
    const auto count = std::size_t(links.size());
    if (inOurOrder(linkNames)) {
        for (std::size_t k = 0; k < count; ++k) {
            std::string bytes = links[qsizetype(k)].toStdString();
            if (k >= linkNames.size() || reg.valueKind(linkNames[k]) != ValueKind::String ||
                reg.readString(linkNames[k]) != bytes)
                reg.writeString(linkName(k), bytes);
        }
        for (std::size_t k = count; k < linkNames.size(); ++k)
            reg.deleteValue(linkNames[k]);
        return;
    }
    // Values of other names or order go, and the list is written anew after the others.
    for (const std::string &name : linkNames)
        reg.deleteValue(name);
    for (std::size_t k = 0; k < count; ++k)
        reg.writeString(linkName(k), links[qsizetype(k)].toStdString());
}

} // namespace

LinkWrite RewriteLinkValues(int slot, const FolderLinks &links) {
    if (slot < 1 || slot > DriveSlotCount)
        return {false, QStringLiteral("There is no drive %1.").arg(slot)};
    Registry reg(std::string(), RootKey::LocalMachine);
    QStringList problems;
    bool saved = true;
    try {
        reg.openKey(layout::driveKey(slot), true);
        writeLinks(reg, links);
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
