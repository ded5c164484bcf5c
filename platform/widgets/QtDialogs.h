#pragma once
#include "platform/widgets/Dialogs.h"

namespace dravik {

// The real dialogs: Qt's message boxes and colour dialog, owned by the main window.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *owner) : owner_(owner) {}
    void showError(const QString &message) override;
    bool askYesNo(const QString &message) override;
    std::optional<QColor> pickColor(const QColor &preset) override;

private:
    QWidget *owner_;
};

} // namespace dravik
