#include "platform/system/ToolWindowHints.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dravik {

namespace {

xcb_connection_t *xcbConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

struct Atoms {
    xcb_atom_t state, skipTaskbar, skipPager;
};

Atoms atoms(xcb_connection_t *c) {
    return {internAtom(c, "_NET_WM_STATE"), internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

// Asks the window manager for the states on a window it manages.
void askForStates(xcb_connection_t *c, xcb_window_t id) {
    const Atoms a = atoms(c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = a.state;
    message.data.data32[0] = 1; // _NET_WM_STATE_ADD
    message.data.data32[1] = a.skipTaskbar;
    message.data.data32[2] = a.skipPager;
    message.data.data32[3] = 1; // from a normal application
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

// A window of this program that the window manager manages (not a menu or tool tip), by its
// X id; only windows that have one already are asked, so none is created here.
bool managedWindowOfOurs(xcb_window_t id) {
    for (QWindow *w : QGuiApplication::allWindows()) {
        if (!w->handle() || static_cast<xcb_window_t>(w->winId()) != id)
            continue;
        const Qt::WindowType type = w->type();
        return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
               !w->flags().testFlag(Qt::BypassWindowManagerHint);
    }
    return false;
}

// Every X window of the program that the window manager maps, however Qt came to make it (a
// change of stay-on-top makes Qt put up a new one at the next show, with no event to the
// widget): asked for the states as soon as it is mapped, when the manager has taken it.
class MappedWindows : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
        if (map->event != map->window || map->override_redirect ||
            !managedWindowOfOurs(map->window))
            return false;
        if (xcb_connection_t *c = xcbConnection())
            askForStates(c, map->window);
        return false;
    }
};

void watchMappedWindows() {
    static MappedWindows *filter = nullptr;
    if (filter || !xcbConnection())
        return;
    filter = new MappedWindows;
    qApp->installNativeEventFilter(filter);
    // Gone with the application, whose event dispatcher holds it until then.
    QObject::connect(qApp, &QObject::destroyed, [] {
        delete filter;
        filter = nullptr;
    });
}

// The live X window id; none until Qt has created the native window.
xcb_window_t xWindow(QWidget *window) {
    if (!window || !window->windowHandle() || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->windowHandle()->winId());
}

} // namespace

ToolWindowHints::ToolWindowHints(QWidget *window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    watchMappedWindows();
    if (window->isVisible())
        applyWhileMapped(window);
    else
        applyBeforeMap(window);
}

bool ToolWindowHints::available() { return xcbConnection() != nullptr; }

void ToolWindowHints::applyBeforeMap(QWidget *window) {
    xcb_connection_t *c = xcbConnection();
    const xcb_window_t id = xWindow(window);
    if (!c || id == XCB_WINDOW_NONE)
        return;
    const Atoms a = atoms(c);
    // Merge with what is there: Qt merges its own states the same way when it maps.
    std::vector<xcb_atom_t> states;
    const auto cookie = xcb_get_property(c, 0, id, a.state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            states.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
    }
    for (xcb_atom_t wanted : {a.skipTaskbar, a.skipPager})
        if (std::find(states.begin(), states.end(), wanted) == states.end())
            states.push_back(wanted);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(c);
}

void ToolWindowHints::applyWhileMapped(QWidget *window) {
    xcb_connection_t *c = xcbConnection();
    const xcb_window_t id = xWindow(window);
    if (c && id != XCB_WINDOW_NONE)
        askForStates(c, id);
}

void ToolWindowHints::setStaysOnTop(QWidget *window, bool on) {
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

bool ToolWindowHints::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::WinIdChange:
            // A fresh X window: not mapped yet, and without our states.
            applyBeforeMap(window_);
            break;
        case QEvent::Show: {
            // Sent before Qt maps the window. A hidden window was withdrawn and the window
            // manager dropped its states, so write them again; once mapped, ask as well, in
            // case the manager took the window before it read the property. The request is
            // also all that reaches the window after a change of stay-on-top: Qt's xcb then
            // maps a new X window in place of the old one, with no WinIdChange.
            applyBeforeMap(window_);
            QPointer<QWidget> guard(window_);
            QTimer::singleShot(0, this, [guard] {
                if (guard && guard->isVisible())
                    applyWhileMapped(guard);
            });
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dravik
