#include "platform/system/TrayWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace dravik {

namespace {

constexpr int kPollMs = 2000;

xcb_atom_t internAtom(xcb_connection_t *c, const std::string &name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Adds structure events (DestroyNotify, and client messages sent with that mask) to what this
// connection hears from `window`, keeping what Qt asked for there. False if the window is gone.
bool hearStructure(xcb_connection_t *c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return false;
    const uint32_t mask = attributes->your_event_mask;
    free(attributes);
    if (mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY)
        return true;
    const uint32_t wanted = mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &wanted));
    const bool ok = !error;
    free(error);
    return ok;
}

xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection) {
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    free(reply);
    return owner;
}

} // namespace

TrayWatch::TrayWatch(QObject *parent) : QObject(parent) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &TrayWatch::mayHaveChanged);

    auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // The tray of the screen the program was started on, as Qt's tray icon docks there.
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return;
    root_ = it.data->root;
    managerAtom_ = internAtom(c, "MANAGER");
    selectionAtom_ = internAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    if (!managerAtom_ || !selectionAtom_ || !hearStructure(c, root_))
        return;
    connection_ = c;
    QCoreApplication::instance()->installNativeEventFilter(this);
    watchTray(selectionOwner(c, selectionAtom_));
}

TrayWatch::~TrayWatch() {
    if (connection_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayWatch::start() {
    active_ = true;
    if (!connection_)
        poll_.start();
}

void TrayWatch::stop() {
    active_ = false;
    poll_.stop();
}

void TrayWatch::watchTray(std::uint32_t window) {
    auto *c = static_cast<xcb_connection_t *>(connection_);
    // The tray may end, or hand over to another, before it is watched: then the one there
    // now is looked up, and that counts as a change.
    for (int tries = 0; tries < 3; ++tries) {
        tray_ = window;
        if (tray_ == XCB_WINDOW_NONE ||
            (hearStructure(c, tray_) && selectionOwner(c, selectionAtom_) == tray_))
            return;
        window = selectionOwner(c, selectionAtom_);
        tell();
    }
}

bool TrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (m->window == root_ && m->type == managerAtom_ && m->format == 32 &&
            m->data.data32[1] == selectionAtom_) {
            watchTray(m->data.data32[2]);
            tell();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (tray_ != XCB_WINDOW_NONE && destroyed->window == tray_) {
            tray_ = XCB_WINDOW_NONE;
            tell();
        }
        break;
    }
    default:
        break;
    }
    return false; // Qt's own tray icon hears the same events
}

void TrayWatch::tell() {
    // After Qt has taken in the same event: it is Qt that is asked whether a tray is there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (active_)
                emit mayHaveChanged();
        },
        Qt::QueuedConnection);
}

} // namespace dravik
