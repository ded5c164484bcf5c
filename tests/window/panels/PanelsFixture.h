#pragma once
// The main window as the program builds it, with its panels found by name and the slide
// timers driven by hand: each tick is one call of the timer's handler.
#include "platform/registry/Registry.h"
#include "platform/widgets/Panel.h"
#include "settings/RegistryLayout.h"
#include "tests/support/SettledSaves.h"
#include "tests/window/WindowFixture.h"
#include "window/Transparency.h"
#include "window/panels/AboutPanel.h"
#include "window/panels/SlidePanels.h"

#include <QFile>
#include <functional>

namespace dravik::test {

class PanelsFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        start(std::move(v));
        slides = &form->slidePanels();
        about = &form->aboutPanel();
        Panel5 = form->findChild<Panel *>(QStringLiteral("Panel5"));
        ASSERT_NE(Panel5, nullptr);
    }

    QRect panel1() const { return about->Panel1()->geometry(); }
    QRect panel5() const { return Panel5->geometry(); }
    bool opaque() const { return !form->transparency().isAlphaBlended(); }

    // Ticks `tick` while `timer` runs; the number of ticks, or -1 past a limit.
    static int runToEnd(QTimer &timer, const std::function<void()> &tick) {
        for (int n = 1; n <= 1000; ++n) {
            tick();
            if (!timer.isActive())
                return n;
        }
        return -1;
    }
    int openAbout() {
        slides->About1Click();
        return runToEnd(slides->timer2(), [this] { slides->Timer2Timer(); });
    }
    int openSetup() {
        slides->Setup1Click();
        return runToEnd(slides->timer4(), [this] { slides->Timer4Timer(); });
    }
    // Every running slide timer ticks once, in the order of their numbers.
    void tickAll() {
        QTimer *timers[] = {&slides->timer2(), &slides->timer3(), &slides->timer4(),
                            &slides->timer5()};
        void (SlidePanels::*ticks[])() = {&SlidePanels::Timer2Timer, &SlidePanels::Timer3Timer,
                                          &SlidePanels::Timer4Timer, &SlidePanels::Timer5Timer};
        for (int i = 0; i < 4; ++i)
            if (timers[i]->isActive())
                (slides->*ticks[i])();
    }
    bool anySliding() {
        return slides->timer2().isActive() || slides->timer3().isActive() ||
               slides->timer4().isActive() || slides->timer5().isActive();
    }

    bool storeExists() const {
        test::settleSaves();
        return QFile::exists(dir.filePath("registry.reg"));
    }
    std::string stored(const char *name) const {
        test::settleSaves();
        registry::Registry reg(dir.filePath("registry.reg").toStdString());
        if (!reg.openKey(layout::MainKey, false))
            return "<no key>";
        return reg.readString(name);
    }
    // Forgets what start-up wrote, so that a save shows.
    void forgetStore() const {
        test::settleSaves();
        QFile::remove(dir.filePath("registry.reg"));
    }

    SlidePanels *slides = nullptr;
    AboutPanel *about = nullptr;
    Panel *Panel5 = nullptr;
};

} // namespace dravik::test
