// Every designed text of the slide-out panels and the tip line is seen whole in the window's
// font: no text runs under the control beside it or past the edge of what holds it, no caption
// is wider than its button, and every tip fits the line it slides out to.
#include "tests/window/panels/PanelsFixture.h"

#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"
#include "settings/SetupActions.h"
#include "window/panels/SlideSteps.h"
#include "window/panels/TipLine.h"
#include "window/panels/Tips.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace dravik::test {
namespace {

// One text that does not fit: what it is, where its ink ends and what it runs into.
struct Overflow {
    QString text;
    int inkEnd;
    int limit;
    QString beside;
    bool operator==(const Overflow &) const = default;
    bool operator<(const Overflow &o) const {
        return std::tie(text, inkEnd, limit, beside) <
               std::tie(o.text, o.inkEnd, o.limit, o.beside);
    }
};

std::ostream &operator<<(std::ostream &os, const Overflow &o) {
    return os << '"' << o.text.toStdString() << "\" ends at " << o.inkEnd << ", past "
              << o.beside.toStdString() << " at " << o.limit;
}

bool isCopyOf(const QWidget *a, const QWidget *b) {
    const QPoint d = a->pos() - b->pos();
    return std::abs(d.x()) == 1 && std::abs(d.y()) == 1 && qobject_cast<const FrameworkLabel *>(a);
}

// The design's line: what stands beside a text is what lies on these rows.
constexpr int LineHeight = 13;

// A label ends before the nearest control to its right on its line, and within its parent.
// A label's own copy, one pixel off, does not count: the two are one text.
void checkLabel(const FrameworkLabel *label, std::vector<Overflow> &out) {
    const QWidget *parent = label->parentWidget();
    int limit = parent->width();
    QString beside = QStringLiteral("the right edge of ") + parent->objectName();
    const int top = label->y(), bottom = label->y() + LineHeight;
    for (const QObject *child : parent->children()) {
        const auto *w = qobject_cast<const QWidget *>(child);
        if (!w || w == label || w->isHidden() || isCopyOf(w, label))
            continue;
        const int height = qobject_cast<const FrameworkLabel *>(w) ? LineHeight : w->height();
        if (w->x() <= label->x() + 1 || w->y() >= bottom || w->y() + height <= top)
            continue;
        if (w->x() < limit) {
            limit = w->x();
            beside = w->objectName();
        }
    }
    const int end = label->x() + inkRight(label->font(), label->text());
    if (end > limit)
        out.push_back({label->text(), end, limit, beside});
}

// A painted caption fits inside its control's frame.
void checkCaption(const QWidget *control, const QString &caption, int frame,
                  std::vector<Overflow> &out) {
    const int inner = control->width() - 2 * frame;
    const int ink = inkRight(control->font(), caption);
    if (ink > inner)
        out.push_back(
            {caption, ink, inner, QStringLiteral("the inside of ") + control->objectName()});
}

void checkPanel(const QWidget *holder, std::vector<Overflow> &out) {
    for (const FrameworkLabel *label : holder->findChildren<FrameworkLabel *>())
        if (label->isVisibleTo(holder) && !label->text().isEmpty())
            checkLabel(label, out);
    for (const Panel *panel : holder->findChildren<Panel *>())
        if (!panel->caption().isEmpty())
            checkCaption(panel, panel->caption(), panel->bevel() == Panel::Bevel::None ? 0 : 1,
                         out);
    for (const QAbstractButton *button : holder->findChildren<QAbstractButton *>())
        checkCaption(button, button->text(), 0, out);
}

class TextsFitTest : public PanelsFixture {
protected:
    // The window is built in the families given, first installed one taken.
    void SetUp() override {
        setWindowFontFamilies(families());
        PanelsFixture::SetUp();
    }
    void TearDown() override {
        PanelsFixture::TearDown();
        setWindowFontFamilies({});
    }
    virtual QStringList families() const { return {}; }

    // Every text of every panel in every look the Setup panel's buttons can take.
    std::vector<Overflow> overflows() {
        std::vector<Overflow> out;
        EXPECT_EQ(openAbout(), 93);
        checkPanel(about->Panel1(), out);
        for (const char *name : {"Panel18", "Panel19"}) {
            const auto *links = form->findChild<Panel *>(QString::fromLatin1(name));
            EXPECT_NE(links, nullptr) << name;
            if (links)
                checkPanel(links, out);
        }
        const auto *panel7 = form->findChild<Panel *>(QStringLiteral("Panel7"));
        EXPECT_NE(panel7, nullptr);
        if (!panel7)
            return out;
        SetupActions &setup = form->setupActions();
        for (int unit = 1; unit <= 4; ++unit) {
            checkPanel(panel7, out);
            setup.Panel15Click();
            if (unit == 1) { // "Hide" on both buttons from here on
                setup.Panel16Click();
                setup.Panel17Click();
            }
        }
        TipLine &tips = form->tipLine();
        for (std::size_t i = 0; i < Tips.size(); ++i) {
            tips.setRandom([i](int) { return int(i); });
            tips.randommessage();
            for (const FrameworkLabel *label : {tips.Label144(), tips.Label151()}) {
                const int ink = inkRight(label->font(), label->text());
                if (ink > slide::TipOutWidth)
                    out.push_back({label->text(), ink, slide::TipOutWidth,
                                   QStringLiteral("the end of the tip line")});
            }
        }
        // The Setup panel's captions were measured once per look.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
};

// What each panel's texts run into in the desktop's sans when nothing narrower is chosen:
// DejaVu Sans Bold, Debian's default sans-serif.
class TextsInTheDesktopSans : public TextsFitTest {
protected:
    QStringList families() const override { return {QStringLiteral("DejaVu Sans")}; }
};

TEST_F(TextsInTheDesktopSans, RunUnderTheirNeighboursAndPastTheEdges) {
    if (QFontInfo(windowFont(true)).family() != QStringLiteral("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed here";
    QSet<QString> over;
    for (const Overflow &o : overflows())
        over.insert(o.text);
    // The measure sees what a user saw: each of these is cut or covered in that font. (Of the
    // tips, only the longest is still cut: the others are set closer to fit the line.)
    for (const char *text :
         {"Time period to update info:", "Direction of displaying imaged space",
          "Free Space - showed format:", "Show image - free/used size:", "Name, Type, File System,",
          "mail to:", "Bottom Right - send programm to right Bottom angle"})
        EXPECT_TRUE(over.contains(QString::fromLatin1(text))) << text;
}

TEST_F(TextsFitTest, EveryTextFitsItsPlaceInTheWindowsFont) {
    const std::string family = QFontInfo(windowFont(true)).family().toStdString();
    for (const Overflow &o : overflows())
        ADD_FAILURE() << o << " in " << family;
}

// Each family of the fallback order that is installed here fits them all too.
class TextsInEachFallback : public TextsFitTest, public ::testing::WithParamInterface<std::string> {
protected:
    QStringList families() const override { return {QString::fromStdString(GetParam())}; }
};

TEST_P(TextsInEachFallback, FitTheirPlaces) {
    if (!QFontDatabase::hasFamily(QString::fromStdString(GetParam())))
        GTEST_SKIP() << GetParam() << " is not installed here";
    for (const Overflow &o : overflows())
        ADD_FAILURE() << o;
}

std::vector<std::string> fallbackOrder() {
    std::vector<std::string> names;
    for (const QString &family : defaultWindowFontFamilies())
        names.push_back(family.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(WindowFonts, TextsInEachFallback, ::testing::ValuesIn(fallbackOrder()),
                         [](const auto &param) {
                             std::string name = param.param;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
} // namespace dravik::test
