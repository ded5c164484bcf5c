#include "settings/SetupActions.h"

#include "model/AppModel.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "settings/ClockText.h"
#include "settings/PeriodEntry.h"
#include "settings/SettingsRules.h"
#include "settings/SettingsStore.h"
#include "settings/SetupPanel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace dravik {

namespace {

// Hands Enter in the period box to the handler before the box sees it. Escape drops what was
// typed since the box took the focus, as Qt's editors cancel an edit.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QLineEdit *edit, SetupActions &actions)
        : QObject(edit), edit_(edit), actions_(actions) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            before_ = edit_->text();
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            edit_->setText(before_);
            return true;
        }
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const bool handled = actions_.Edit1KeyPress(QChar(13));
        before_ = edit_->text(); // applied or not, Enter ends the edit
        return handled;
    }

private:
    QLineEdit *edit_;
    SetupActions &actions_;
    QString before_;
};

bool ctrlHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

} // namespace

SetupActions::SetupActions(SetupPanel &panel, AppModel &model, SettingsStore &store, QTimer &timer1,
                           Dialogs &dialogs, SetupRefresh refresh, QObject *parent)
    : QObject(parent), panel_(panel), model_(model), store_(store), timer1_(timer1),
      dialogs_(dialogs), refresh_(std::move(refresh)) {
    bindControls();
    // The clock is current whenever the panel shows; a hidden panel costs no ticks.
    Timer6.setInterval(500);
    Timer6.setTimerType(Qt::PreciseTimer); // a coarse one drifts by up to 25 ms a tick
    connect(&Timer6, &QTimer::timeout, this, &SetupActions::Timer6Timer);
    panel_.Panel5()->installEventFilter(this);
    if (panel_.Panel5()->isVisible())
        clockShown();
}

// Show and hide reach the panel also when the whole window goes to the tray and back.
bool SetupActions::eventFilter(QObject *watched, QEvent *event) {
    if (watched == panel_.Panel5()) {
        if (event->type() == QEvent::Show)
            clockShown();
        else if (event->type() == QEvent::Hide)
            Timer6.stop();
    }
    return QObject::eventFilter(watched, event);
}

void SetupActions::clockShown() {
    Timer6Timer(); // at once, not half a second late
    Timer6.start();
}

void SetupActions::bindControls() {
    auto onClick = [this](QWidget *control, void (SetupActions::*handler)()) {
        connect(static_cast<FrameworkControl *>(control), &FrameworkControl::clicked, this,
                handler);
    };
    onClick(panel_.Panel8(), &SetupActions::Panel8Click);
    onClick(panel_.Panel9(), &SetupActions::Panel9Click);
    onClick(panel_.Panel10(), &SetupActions::Panel10Click);
    onClick(panel_.Panel11(), &SetupActions::Panel11Click);
    onClick(panel_.Panel20(), &SetupActions::Panel20Click);
    connect(panel_.Panel20(), &FrameworkControl::doubleClicked, this,
            &SetupActions::Panel20DblClick);
    const SetupTexts &t = panel_.texts();
    const std::pair<const ShadowedText *, void (SetupActions::*)()> captions[] = {
        {&t.Label131, &SetupActions::Label131Click},
        {&t.Label133, &SetupActions::Label133Click},
        {&t.Label135, &SetupActions::Label135Click},
        {&t.borderCaption, &SetupActions::BorderCaptionClick},
        {&t.Label18, &SetupActions::Label18Click},
    };
    for (const auto &[text, handler] : captions)
        for (FrameworkLabel *copy : *text)
            onClick(copy, handler);
    for (QWidget *legend :
         {static_cast<QWidget *>(panel_.Panel12()), static_cast<QWidget *>(panel_.Panel13()),
          static_cast<QWidget *>(t.Label157), static_cast<QWidget *>(t.Label158)})
        onClick(legend, &SetupActions::Panel12Click);
    onClick(panel_.Panel15(), &SetupActions::Panel15Click);
    onClick(panel_.Panel16(), &SetupActions::Panel16Click);
    onClick(panel_.Panel17(), &SetupActions::Panel17Click);
    new EnterKeyFilter(panel_.Edit1(), *this);
}

void SetupActions::layoutScanLayout() {
    if (refresh_.hides)
        refresh_.hides();
    if (refresh_.disks)
        refresh_.disks();
    if (refresh_.hides)
        refresh_.hides();
}

void SetupActions::pickColor(Panel *swatch, TColor SettingsModel::*copy, Panel *legend) {
    const std::optional<QColor> chosen = dialogs_.pickColor(toQColor(swatch->color()));
    if (!chosen)
        return;
    swatch->setColor(fromQColor(*chosen));
    if (legend)
        legend->setColor(swatch->color());
    model_.settings.*copy = swatch->color();
    layoutScanLayout();
    store_.regist();
}

void SetupActions::Panel8Click() {
    pickColor(panel_.Panel8(), &SettingsModel::FreeColor, panel_.Panel12());
}
void SetupActions::Panel9Click() {
    pickColor(panel_.Panel9(), &SettingsModel::UsedColor, panel_.Panel13());
}
void SetupActions::Panel10Click() {
    pickColor(panel_.Panel10(), &SettingsModel::DigitsColor, nullptr);
}
void SetupActions::Panel11Click() {
    pickColor(panel_.Panel11(), &SettingsModel::BorderColor, nullptr);
}

void SetupActions::Panel20Click() {
    if (ctrlHeld())
        labelModeStep();
    else
        pickColor(panel_.Panel20(), &SettingsModel::LabelColor, nullptr);
}

void SetupActions::Panel20DblClick() { labelModeStep(); }

// Steps by what the swatch shows, not by LabelMode: "label" at the right, none, "label" at
// the left, and round again.
void SetupActions::labelModeStep() {
    Panel *swatch = panel_.Panel20();
    const bool labelled = swatch->caption() == QCoreApplication::translate("settings", "label");
    std::int32_t mode = 0;
    if (labelled && swatch->alignment() == Panel::Alignment::Left)
        mode = 1;
    else if (labelled && swatch->alignment() == Panel::Alignment::Right)
        mode = 3;
    else if (swatch->caption().isEmpty() && swatch->alignment() == Panel::Alignment::Center)
        mode = 2;
    if (mode != 0) {
        panel_.setLabelMode(mode);
        model_.settings.LabelMode = mode;
    }
    layoutScanLayout();
    store_.regist();
}

void SetupActions::resetColor(Panel *swatch, TColor SettingsModel::*copy, TColor color,
                              Panel *legend, bool save) {
    swatch->setColor(color);
    if (legend)
        legend->setColor(color);
    model_.settings.*copy = color;
    layoutScanLayout();
    if (save)
        store_.regist();
}

void SetupActions::Label131Click() {
    resetColor(panel_.Panel8(), &SettingsModel::FreeColor, clFuchsia, panel_.Panel12(), false);
}
void SetupActions::Label133Click() {
    resetColor(panel_.Panel9(), &SettingsModel::UsedColor, clBlue, panel_.Panel13(), false);
}
void SetupActions::Label135Click() {
    resetColor(panel_.Panel10(), &SettingsModel::DigitsColor, clYellow, nullptr, false);
}
// Like the other bar colours: back to its default, saved with the next full save.
void SetupActions::BorderCaptionClick() {
    resetColor(panel_.Panel11(), &SettingsModel::BorderColor, clAqua, nullptr, false);
}
void SetupActions::Label18Click() {
    resetColor(panel_.Panel20(), &SettingsModel::LabelColor, clLime, nullptr, true);
}

void SetupActions::Panel12Click() {
    SettingsModel &s = model_.settings;
    s.BarDirection = !s.BarDirection;
    panel_.setBarDirection(s.BarDirection);
    layoutScanLayout();
    store_.regist();
}

void SetupActions::Panel15Click() {
    SettingsModel &s = model_.settings;
    s.SizeUnit = s.SizeUnit >= 4 ? 1 : std::uint8_t(s.SizeUnit + 1);
    panel_.setUnit(s.SizeUnit);
    layoutScanLayout();
    store_.regist();
}

// The switches take effect at once and wait for the next full save.
void SetupActions::Panel16Click() {
    model_.settings.ShowTypeIcon = !model_.settings.ShowTypeIcon;
    panel_.setShowTypeIcon(model_.settings.ShowTypeIcon);
    if (refresh_.hides)
        refresh_.hides();
    if (refresh_.disks)
        refresh_.disks();
}

void SetupActions::Panel17Click() {
    model_.settings.ShowBar = !model_.settings.ShowBar;
    panel_.setShowBar(model_.settings.ShowBar);
    if (refresh_.hides)
        refresh_.hides();
    if (refresh_.disks)
        refresh_.disks();
}

// A period that is no whole number of seconds is refused before the timer is touched, so the
// refresh goes on at the period it had.
bool SetupActions::Edit1KeyPress(QChar key) {
    if (key != QChar(13))
        return false;
    const PeriodEntry entry = periodEntryFrom(panel_.Edit1()->text());
    switch (entry.outcome) {
    case PeriodEntry::Outcome::Ignore:
        break;
    case PeriodEntry::Outcome::Refuse:
        dialogs_.showError(
            refusedPeriodMessage(entry, timer1_.isActive() ? timer1_.interval() : 0));
        break;
    case PeriodEntry::Outcome::Apply:
        restartTimer(timer1_, entry.intervalMs);
        store_.regist();
        break;
    }
    return true;
}

// Only the four clock labels change; the tick returns to the event loop right after.
void SetupActions::Timer6Timer() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    panel_.texts().Label123.setText(shortDateText(locale, now.date()));
    panel_.texts().Label127.setText(longTimeText(locale, now.time()));
}

} // namespace dravik
