#pragma once
// A dialog double: records the error boxes, answers every question and colour pick as told.
#include "platform/widgets/Dialogs.h"

#include <QStringList>
#include <optional>

namespace dravik::test {

class RecordingDialogs : public Dialogs {
public:
    void showError(const QString &message) override { errors << message; }
    bool askYesNo(const QString &question) override {
        questions << question;
        return answerYes;
    }
    std::optional<QColor> pickColor(const QColor &preset) override {
        presets << preset;
        return pickedColor;
    }

    QStringList errors;
    QStringList questions;
    QList<QColor> presets;
    bool answerYes = false;
    std::optional<QColor> pickedColor;
};

} // namespace dravik::test
