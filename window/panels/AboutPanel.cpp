/*
 * Builds the About panel's widgets once, hidden, and hands out pointers to them. Opening and
 * closing are left to SlidePanels, which shows Panel1, Panel2 and Panel4, resizes them on each
 * tick and listens to SpeedButton1. Stacking follows creation order, since Qt puts a later sibling
 * above an earlier one. After construction the mail link is what acts here: the event filter lifts
 * and lowers its lime label, and a click passes mailUri() to the launcher.
 */
#include "window/panels/AboutPanel.h"

#include "platform/shell/Launcher.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ReadingOrder.h"
#include "platform/widgets/WindowFont.h"
#include "settings/PanelTexts.h"
#include "window/panels/AboutPicture.h"
#include "window/panels/ContactInfo.h"

#include <QCoreApplication>
#include <QEvent>

namespace dravik {

namespace {

Panel *makePanel(QWidget *parent, const char *name, QRect geometry, TColor color) {
    auto *p = new Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    p->setColor(color);
    return p;
}

constexpr TColor FrameGreen = rgbColor(192, 220, 192);

// Both copies get the same font, text and place, (78, 147), so the lime one covers the navy one
// exactly until the pointer enters it.
FrameworkLabel *mailLinkCopy(QWidget *parent, const char *name, TColor color) {
    auto *label = new FrameworkLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = windowFont(true);
    font.setUnderline(true);
    label->setFont(font);
    label->setFontColor(toQColor(color));
    label->move(78, 147);
    label->setText(QString::fromLatin1(contact::ContactAddress));
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleDescription(
        QCoreApplication::translate("window", "Writes a mail to the program's contact"));
    return label;
}

} // namespace

AboutPanel::AboutPanel(QWidget *form, Launcher &launcher) : QObject(form), launcher_(launcher) {
    // These sizes last until the first opening: About1Click sets Panel1, Panel2 and Panel4 to no
    // width, and the slide then widens them in steps of 5, Panel1 to 235 and the other two to 80.
    panel1_ = makePanel(form, "Panel1", QRect(0, 7, 236, 170), clBlue);
    panel1_->setAccessibleName(QCoreApplication::translate("window", "About Dravik"));
    panel1_->setAccessibleDescription(
        QCoreApplication::translate("window", "Who made the program and how to write"));
    panel1_->setAccessibleRole(QAccessible::Pane);
    panel1_->hide();
    // The frame's shadow first, so the frame lies above it.
    panel4_ = makePanel(panel1_, "Panel4", QRect(11, 10, 82, 99), clNavy);
    panel2_ = makePanel(panel1_, "Panel2", QRect(8, 8, 81, 97), FrameGreen);
    panel2_->hide();
    panel3_ = makePanel(panel2_, "Panel3", QRect(6, 7, 69, 84), clMaroon);
    image25_ = new CanvasImage(panel3_);
    image25_->setObjectName(QStringLiteral("Image25"));
    image25_->setGeometry(2, 2, 65, 80);
    image25_->setPicture(aboutPicture());
    image25_->setAccessibleName(QStringLiteral("Dravik"));
    image25_->setAccessibleDescription(
        QCoreApplication::translate("window", "A disk above three usage bars"));
    // Screen readers meet the picture alone, not the frame, its shadow and its ring.
    panel4_->setSpoken(FrameworkControl::Spoken::Hidden);
    panel2_->setSpoken(FrameworkControl::Spoken::Through);
    panel3_->setSpoken(FrameworkControl::Spoken::Through);
    surfaces_ = {panel1_, panel4_, panel2_, panel3_};

    addText("AboutTitle", "Dravik", 144, 11, false);
    addText("AboutLine1", QT_TRANSLATE_NOOP("window", "Programm showing"), 113, 27, false);
    addText("AboutLine2", QT_TRANSLATE_NOOP("window", "Name, Type, File System,"), 93, 41, false);
    addText("AboutLine3", QT_TRANSLATE_NOOP("window", "Free, Used and Total"), 102, 55, false);
    addText("AboutLine4", QT_TRANSLATE_NOOP("window", "Space on all discs."), 109, 70, false);
    // The front copy ends in a full stop and its shadow does not, so the shadow's text is set
    // again. The lookup goes by object name: renaming AboutLine4 means changing this string as
    // well.
    panel1_->findChild<FrameworkLabel *>(QStringLiteral("AboutLine4Shadow"))
        ->setText(QCoreApplication::translate("window", "Space on all discs"));
    addText("AboutCreditsCaption", QT_TRANSLATE_NOOP("window", "Designing and Programming:"), 38,
            115, true);
    addText("AboutCredits", contact::Credits, 30, 131, true);
    addText("AboutMailCaption", QT_TRANSLATE_NOOP("window", "mail to:"), 36, 147, false);

    label109_ = mailLinkCopy(panel1_, "Label109", clNavy);
    label109_->setSpoken(FrameworkControl::Spoken::Hidden);
    label107_ = mailLinkCopy(panel1_, "Label107", clLime);
    label107_->setTakesKeyboard(true);
    label107_->setAccessibleRole(QAccessible::Link);
    label107_->installEventFilter(this);
    connect(label107_, &FrameworkControl::clicked, this, &AboutPanel::Label107Click);
    // The lifted lime copy leaves a pixel of the navy one uncovered at the right and bottom; a
    // click landing there must start the mail too.
    connect(label109_, &FrameworkControl::clicked, this, &AboutPanel::Label107Click);
    surfaces_.push_back(label109_);
    surfaces_.push_back(label107_);

    speedButton1_ = makeFlatButton(panel1_, QStringLiteral("SpeedButton1"),
                                   QCoreApplication::translate("window", "hide about >>>"),
                                   QRect(103, 91, 121, 17), clRed, {1, 1},
                                   QCoreApplication::translate("window", "Closes the About panel"));
    surfaces_.push_back(speedButton1_);
    tabInReadingOrder(panel1_);
}

// `text` is the untranslated source string, looked up here in the "window" context, so a new
// caption needs QT_TRANSLATE_NOOP at its call for lupdate to find it.
FrameworkLabel *AboutPanel::addText(const char *name, const char *text, int x, int y, bool aqua) {
    const ShadowedText t = addShadowedText(panel1_, QString::fromLatin1(name),
                                           QCoreApplication::translate("window", text), {x, y},
                                           aqua ? clAqua : clYellow);
    surfaces_.push_back(t.shadow);
    surfaces_.push_back(t.front);
    return t.front;
}

// The parts are joined already percent-encoded: %20 is a space and %0D%0A a line break, so the
// body reads "Hello Dravik." with the question on the next line. Nothing is encoded here; a new
// name or address must be URI-safe itself.
QString AboutPanel::mailUri() {
    return QStringLiteral("mailto:") + QString::fromLatin1(contact::ContactAddress) +
           QStringLiteral("?subject=From_Dravik_User&Body=Hello%20") +
           QString::fromLatin1(contact::ContactName) +
           QStringLiteral(".%0D%0AI%20wants%20to%20ask%20You...");
}

// Measured from the navy copy, which stays at (78, 147), not from the label's own place: a second
// Enter without a Leave still gives (77, 146) and does not creep further.
void AboutPanel::Label107MouseEnter() { label107_->move(label109_->pos() - QPoint(1, 1)); }

void AboutPanel::Label107MouseLeave() { label107_->move(label109_->pos()); }

// Nothing is shown when no mail program answers.
void AboutPanel::Label107Click() { launcher_.openUri(mailUri()); }

bool AboutPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == label107_) {
        if (event->type() == QEvent::Enter)
            Label107MouseEnter();
        else if (event->type() == QEvent::Leave)
            Label107MouseLeave();
    }
    // Passing false on lets the label handle the event itself; true would swallow its clicks and
    // keys.
    return false;
}

} // namespace dravik
