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

    // The saves land and their outcomes come in, with no event loop run: it would let a slide
    // timer tick of its own between the hand-made ticks, and the counts would be off by one.
    static void landSaves() {
        registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10));
        QCoreApplication::sendPostedEvents();
    }
    bool storeExists() const {
        landSaves();
        return QFile::exists(dir.filePath("registry.reg"));
    }
    std::string stored(const char *name) const {
        landSaves();
        registry::Registry reg(dir.filePath("registry.reg").toStdString());
        if (!reg.openKey(layout::MainKey, false))
            return "<no key>";
        return reg.readString(name);
    }
    // Forgets what start-up wrote, so that a save shows.
    void forgetStore() const {
        landSaves();
        QFile::remove(dir.filePath("registry.reg"));
    }

    SlidePanels *slides = nullptr;
    AboutPanel *about = nullptr;
    Panel *Panel5 = nullptr;
};

} // namespace dravik::test
