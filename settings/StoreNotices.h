#pragma once
// What the settings store tells the user: failed saves and trouble with the settings file.
// Each cause is told once, not at every later save that meets it again, and once more when it
// comes back after a save went through.
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <string>
#include <vector>

namespace dravik {

namespace registry {
class Registry;
}
class Dialogs;

class StoreNotices {
public:
    explicit StoreNotices(Dialogs &dialogs) : dialogs_(dialogs) {}

    // An operation that failed: the headline, then the store's error, naming the file.
    void addFailure(const QString &headline, const registry::Registry &reg,
                    const std::exception &error, const QString &tail = {});
    void addFailure(const QString &headline, const QString &path, const QString &cause,
                    const QString &tail = {});
    // The notices the store gathered while it worked (a file set aside, one left alone).
    void addProblems(registry::Registry &reg);
    void addProblems(const std::vector<std::string> &problems);

    // Shows the new causes in one error box. After a save that went through, causes met
    // earlier may be told again.
    void tell(bool saved);

private:
    struct Notice {
        QString headline;
        QString cause;
        QString tail;
    };
    Dialogs &dialogs_;
    QList<Notice> pending_;
    QSet<QString> told_;
};

} // namespace dravik
