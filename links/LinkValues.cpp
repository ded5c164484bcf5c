/*
 * Rewrites one drive's favourites as a single deferred commit. The key is opened, its link values
 * deleted and the new ones written, then the batch goes to the save queue. An exception while
 * preparing and the queue's own outcome both pass through the same helper, which turns them into
 * the result and notice given to done.
 */
#include "links/LinkValues.h"

#include "model/DriveSlots.h"
#include "platform/registry/Registry.h"
#include "settings/QueuedSaves.h"
#include "settings/RegistryLayout.h"

#include <QCoreApplication>
#include <string>

namespace dravik {

using registry::Registry;
using registry::RootKey;
using registry::SaveOutcome;

namespace {

QString failureNotice(int slot, const QString &path, const QString &what) {
    const QString drive(QLatin1Char(driveLetter(slot)));
    // The path is added only when the error text doesn't already contain it, so the notice never
    // names it twice.
    const QString head =
        what.contains(path)
            ? QCoreApplication::translate(
                  "links", "Dravik could not save the favourite folders of drive %1:")
                  .arg(drive)
            : QCoreApplication::translate(
                  "links", "Dravik could not save the favourite folders of drive %1 (%2):")
                  .arg(drive, path);
    return head + QChar(u'\r') + what;
}

LinkWrite written(int slot, const QString &path, const SaveOutcome &outcome) {
    QStringList problems;
    const bool saved = outcome.state == SaveOutcome::State::Saved;
    if (!saved)
        problems << failureNotice(slot, path, QString::fromStdString(outcome.error));
    // Notices that did not stop the write (a corrupt file set aside) are told too.
    for (const std::string &p : outcome.problems)
        problems << QString::fromStdString(p);
    // A clean save leaves the list empty, so the notice is empty too; a saved result can still
    // carry a notice.
    return {saved, problems.join(QChar(u'\r'))};
}

} // namespace

void RewriteLinkValues(int slot, const FolderLinks &links, QueuedSaves &saves,
                       std::function<void(const LinkWrite &)> done) {
    // Checked first because driveLetter indexes its table with slot - 1 and has no bounds check.
    if (slot < 1 || slot > DriveSlotCount) {
        if (done)
            done({false, QCoreApplication::translate("links", "There is no drive %1.").arg(slot)});
        return;
    }
    Registry reg(std::string(), RootKey::LocalMachine);
    const QString path = QString::fromStdString(reg.path());
    try {
        reg.deferCommits();
        reg.openKey(layout::driveKey(slot), true);
        // Every value that is a link when the commit is made goes, also one another program
        // added meanwhile.
        reg.deleteValuesContaining(layout::LinkMark);
        // Names count from 1, so three links become Link1, Link2 and Link3. Writing comes after
        // the deletion, which would otherwise take the new values as well.
        for (qsizetype k = 0; k < links.size(); ++k)
            reg.writeString("Link" + std::to_string(k + 1), links[k].toStdString());
        reg.closeKey();
    } catch (const std::exception &e) {
        SaveOutcome refused{SaveOutcome::State::Refused, e.what(), reg.takeProblems()};
        if (done)
            done(written(slot, path, refused));
        return;
    }
    // The callback may run after this function has returned, so it captures copies of slot, path
    // and done.
    saves.commit(reg, QueuedSaves::WhenBusy::Refuse, std::string("links of ") + driveLetter(slot),
                 [slot, path, done](const SaveOutcome &outcome) {
                     if (done)
                         done(written(slot, path, outcome));
                 });
}

} // namespace dravik
