/*
 * Sets up a fresh form, model and volume double for each test, builds the strip on them and finds
 * its row controls by prefix and slot. The volumes start without drives, so a test adds those it
 * needs.
 */
#pragma once
// The main window stand-in with its 24 rows built, a volume double and the model.
#include "model/AppModel.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"
#include "strip/DriveStrip.h"
#include "strip/SizeText.h"
#include "tests/support/FakeVolumes.h"

#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace dravik::testing {

class StripFixture : public ::testing::Test {
protected:
    QWidget form;
    QMenu *PopupMenu1 = nullptr;
    AppModel model;
    FakeVolumes volumes;
    // Declared last so that it is destroyed first, while the form, model and volumes it was given
    // still exist.
    std::unique_ptr<DriveStrip> strip;

    void build() {
        form.resize(422, 354);
        form.setFont(windowFont());
        PopupMenu1 = new QMenu(&form);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        strip = std::make_unique<DriveStrip>(&form, model, volumes);
        strip->scan().setSeparators({QStringLiteral("."), QStringLiteral(",")});
        strip->gen(PopupMenu1);
    }
    void SetUp() override { build(); }

    // A missing control is recorded as a failure, but the test goes on and gets null.
    FrameworkLabel *label(const char *prefix, int slot) const {
        auto *c = rowControl<FrameworkLabel>(&form, prefix, slot);
        EXPECT_NE(c, nullptr) << prefix << slot;
        return c;
    }
    CanvasImage *image(const char *prefix, int slot) const {
        auto *c = rowControl<CanvasImage>(&form, prefix, slot);
        EXPECT_NE(c, nullptr) << prefix << slot;
        return c;
    }
    // Null without a failure, so a test can also check that no editor exists.
    QLineEdit *editor(int slot) const {
        return rowControl<QLineEdit>(&form, row::Label_Edit, slot);
    }
    static int advance(const QString &text, bool bold) {
        return QFontMetrics(windowFont(bold)).horizontalAdvance(text);
    }
    // Slots count from 1 at C: 'F' gives 4 and 'Z' gives 24.
    static int slotOf(char letter) { return int(letter - 'C') + 1; }
};

} // namespace dravik::testing
