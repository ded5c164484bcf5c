/*
 * Shows the alert settings in a form and reads the form back into a new AlertSettings. The
 * constructor fills the controls from the settings it is given and keeps a copy in start_;
 * settings() begins with that copy and overwrites it with what the controls hold. Nothing is
 * applied or saved here: that is up to the caller, once the dialog is accepted. Limits are shown
 * with one decimal, so settings() compares sizes with start_ to avoid changing them by rounding
 * alone.
 */
#include "alerts/AlertsDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace dravik::alerts {

namespace {

// Range and decimals are set before the value, because the spin box clamps and rounds what it is
// given: its default maximum of 99.99 would cut a limit of 100.
QDoubleSpinBox *percentBox(double value, const QString &name) {
    auto *box = new QDoubleSpinBox;
    box->setRange(0, 100);
    box->setDecimals(1);
    box->setSuffix(QCoreApplication::translate("alerts", " %"));
    box->setValue(value);
    box->setAccessibleName(name);
    return box;
}

// Takes bytes and shows GiB, so 20 * kGiB reads 20.0. Here too the range must come before the
// value, or 500 GiB would be clamped to the default maximum.
QDoubleSpinBox *sizeBox(std::uint64_t bytes, const QString &name) {
    auto *box = new QDoubleSpinBox;
    box->setRange(0, 1024 * 1024); // up to a pebibyte
    box->setDecimals(1);
    box->setSuffix(QCoreApplication::translate("alerts", " GiB"));
    box->setValue(double(bytes) / double(kGiB));
    box->setAccessibleName(name);
    return box;
}

// Rounded to the nearest byte: 0.1 GiB is 107374182.4 and gives 107374182. The box's maximum of
// 2^20 GiB is 2^50 bytes, well within what llround returns.
std::uint64_t bytesOf(const QDoubleSpinBox *box) {
    return static_cast<std::uint64_t>(std::llround(box->value() * double(kGiB)));
}

// "Under 10 % and under 20 GiB free" as a row of the form.
QWidget *limitRow(QDoubleSpinBox *percent, QDoubleSpinBox *size) {
    // Created without a parent, like the two boxes; the layout takes the boxes in, and the form
    // takes the row.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(percent);
    layout->addWidget(new QLabel(QCoreApplication::translate("alerts", "of the size and under")));
    layout->addWidget(size);
    layout->addStretch();
    return row;
}

} // namespace

AlertsDialog::AlertsDialog(const AlertSettings &settings,
                           const std::map<std::string, QString> &names, QWidget *parent)
    : QDialog(parent), start_(settings) {
    setObjectName(QStringLiteral("AlertsDialog"));
    setWindowTitle(QCoreApplication::translate("alerts", "Low space alerts"));
    auto *layout = new QVBoxLayout(this);

    enabled_ = new QCheckBox(
        QCoreApplication::translate("alerts", "&Warn when a drive runs low on space"));
    enabled_->setObjectName(QStringLiteral("Enabled"));
    enabled_->setChecked(settings.enabled);
    layout->addWidget(enabled_);

    auto *levels = new QGroupBox(QCoreApplication::translate("alerts", "Free space"));
    auto *form = new QFormLayout(levels);
    lowPercent_ = percentBox(settings.limits.low.percent,
                             QCoreApplication::translate("alerts", "Low: percent free"));
    lowSize_ =
        sizeBox(settings.limits.low.bytes, QCoreApplication::translate("alerts", "Low: size free"));
    criticalPercent_ = percentBox(settings.limits.critical.percent,
                                  QCoreApplication::translate("alerts", "Critical: percent free"));
    criticalSize_ = sizeBox(settings.limits.critical.bytes,
                            QCoreApplication::translate("alerts", "Critical: size free"));
    lowPercent_->setObjectName(QStringLiteral("LowPercent"));
    lowSize_->setObjectName(QStringLiteral("LowSize"));
    criticalPercent_->setObjectName(QStringLiteral("CriticalPercent"));
    criticalSize_->setObjectName(QStringLiteral("CriticalSize"));
    auto *lowLabel = new QLabel(QCoreApplication::translate("alerts", "&Low under"));
    // The form's field is the plain container from limitRow(), so the mnemonic is tied to the
    // first box by hand.
    lowLabel->setBuddy(lowPercent_);
    auto *criticalLabel = new QLabel(QCoreApplication::translate("alerts", "&Critical under"));
    criticalLabel->setBuddy(criticalPercent_);
    form->addRow(lowLabel, limitRow(lowPercent_, lowSize_));
    form->addRow(criticalLabel, limitRow(criticalPercent_, criticalSize_));
    layout->addWidget(levels);

    notifications_ =
        new QCheckBox(QCoreApplication::translate("alerts", "Show desktop &notifications"));
    notifications_->setObjectName(QStringLiteral("Notifications"));
    notifications_->setChecked(settings.notifications);
    forecasts_ =
        new QCheckBox(QCoreApplication::translate("alerts", "&Forecast when a drive will be full"));
    forecasts_->setObjectName(QStringLiteral("Forecasts"));
    forecasts_->setChecked(settings.forecasts);
    layout->addWidget(notifications_);
    layout->addWidget(forecasts_);

    auto *ignoredLabel = new QLabel(QCoreApplication::translate("alerts", "&Ignored drives:"));
    ignored_ = new QListWidget;
    ignored_->setObjectName(QStringLiteral("IgnoredDrives"));
    ignored_->setAccessibleName(QCoreApplication::translate("alerts", "Ignored drives"));
    ignoredLabel->setBuddy(ignored_);
    for (const std::string &identity : settings.ignored) {
        const auto it = names.find(identity);
        auto *item = new QListWidgetItem(
            it != names.end() ? it->second : QString::fromStdString(identity), ignored_);
        // The visible text may be a name from `names`, so settings() reads the identity from here.
        // It is kept as bytes, which come back exactly as they went in.
        item->setData(Qt::UserRole, QByteArray::fromStdString(identity));
        item->setToolTip(QString::fromStdString(identity));
    }
    // Room for four drives, however many there are.
    ignored_->setFixedHeight(ignored_->fontMetrics().height() * 4 + 2 * ignored_->frameWidth() + 8);
    unignore_ = new QPushButton(QCoreApplication::translate("alerts", "&Stop ignoring"));
    unignore_->setObjectName(QStringLiteral("StopIgnoring"));
    auto followSelection = [this] { unignore_->setEnabled(ignored_->currentItem() != nullptr); };
    connect(ignored_, &QListWidget::currentItemChanged, this, followSelection);
    connect(unignore_, &QPushButton::clicked, this, [this, followSelection] {
        // Deleting an item also takes it out of the list, and with no current item this deletes
        // null, which does nothing.
        delete ignored_->currentItem();
        followSelection();
    });
    // Sets the button's first state, as no signal has come from the list since the connection was
    // made.
    followSelection();
    layout->addWidget(ignoredLabel);
    layout->addWidget(ignored_);
    layout->addWidget(unignore_, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(enabled_, &QCheckBox::toggled, this, &AlertsDialog::followEnabled);
    // toggled comes only on a change, so a dialog opened with alerts off needs this call to grey
    // out its controls.
    followEnabled();
}

// The ignored drives stay editable with alerts off. Disabled controls keep their values, and
// settings() still reads them.
void AlertsDialog::followEnabled() {
    const bool on = enabled_->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lowPercent_, lowSize_, criticalPercent_,
                                                       criticalSize_, notifications_, forecasts_})
        w->setEnabled(on);
}

AlertSettings AlertsDialog::settings() const {
    AlertSettings s = start_;
    s.enabled = enabled_->isChecked();
    s.limits.low = {lowPercent_->value(), bytesOf(lowSize_)};
    s.limits.critical = {criticalPercent_->value(), bytesOf(criticalSize_)};
    // Limits the user left as they were keep their exact bytes.
    if (std::llround(double(start_.limits.low.bytes) / double(kGiB) * 10) ==
        std::llround(lowSize_->value() * 10))
        s.limits.low.bytes = start_.limits.low.bytes;
    // Compared in tenths of a GiB, as the box shows them. A stored 5000000000 bytes is about 4.66
    // GiB and shows as 4.7; read back it would become 5046586573, but both sides give 47, so the
    // stored figure stays. Typing another value and then 4.7 again has the same result.
    if (std::llround(double(start_.limits.critical.bytes) / double(kGiB) * 10) ==
        std::llround(criticalSize_->value() * 10))
        s.limits.critical.bytes = start_.limits.critical.bytes;
    s.notifications = notifications_->isChecked();
    s.forecasts = forecasts_->isChecked();
    // The copy from start_ still holds the drives removed in the list; without this they would be
    // ignored again.
    s.ignored.clear();
    for (int i = 0; i < ignored_->count(); ++i)
        s.ignored.insert(ignored_->item(i)->data(Qt::UserRole).toByteArray().toStdString());
    return s;
}

} // namespace dravik::alerts
