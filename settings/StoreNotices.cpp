/*
 * Gathers trouble met while settings are read or saved and shows it in one error box. The add
 * functions only queue notices; tell empties the queue, drops causes already told and shows the
 * rest.
 */
#include "settings/StoreNotices.h"

#include "platform/registry/Registry.h"
#include "platform/widgets/Dialogs.h"

#include <QStringList>

#include <utility>

namespace dravik {

void StoreNotices::addFailure(const QString &headline, const registry::Registry &reg,
                              const std::exception &error, const QString &tail) {
    addFailure(headline, QString::fromStdString(reg.path()), QString::fromStdString(error.what()),
               tail);
}

void StoreNotices::addFailure(const QString &headline, const QString &path, const QString &cause,
                              const QString &tail) {
    // The file is named even where the error itself does not name it.
    const QString head =
        cause.contains(path) ? headline + u':' : QStringLiteral("%1 (%2):").arg(headline, path);
    pending_.append(Notice{head, cause, tail});
}

void StoreNotices::addProblems(registry::Registry &reg) { addProblems(reg.takeProblems()); }

void StoreNotices::addProblems(const std::vector<std::string> &problems) {
    for (const std::string &problem : problems)
        pending_.append(Notice{{}, QString::fromStdString(problem), {}});
}

// Notices are compared by cause alone: two failures with one cause but different headlines give a
// single entry, under the first headline.
void StoreNotices::tell(bool saved) {
    QStringList lines;
    for (const Notice &notice : std::exchange(pending_, {})) {
        if (told_.contains(notice.cause))
            continue;
        told_.insert(notice.cause);
        for (const QString &line : {notice.headline, notice.cause, notice.tail})
            if (!line.isEmpty())
                lines << line;
    }
    // Cleared after the loop, so a cause told earlier is still dropped this time and can show
    // again only from the next call on.
    if (saved)
        told_.clear();
    if (!lines.isEmpty())
        dialogs_.showError(lines.join(u'\r'));
}

} // namespace dravik
