#pragma once
// Modal dialogs go through this one interface so tests can answer them; the real ones are Qt's.
#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace dravik {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The framework's standard error box. Lines are separated by carriage returns.
    virtual void showError(const QString &message) = 0;
    // A warning box with Yes and No; true only for Yes.
    virtual bool askYesNo(const QString &message) = 0;
    // The colour dialog preset with a colour; nullopt when cancelled.
    virtual std::optional<QColor> pickColor(const QColor &preset) = 0;
};

} // namespace dravik
