// Sends _NET_WM_PING to a window at a fixed pace, as a window manager does to find a client
// that has stopped answering, and reports how long the answers took.
//   ping_watch WINDOW SECONDS [INTERVAL_MS]
// Prints "worst <ms> answered <n> of <sent>"; a ping never answered counts with the time it
// had been waiting when the watch ended, which it does early when the window is destroyed.
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

long long msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    const auto length =
        std::chrono::milliseconds(static_cast<long long>(std::atof(argv[2]) * 1000));
    const auto interval = std::chrono::milliseconds(argc > 3 ? std::atoi(argv[3]) : 50);

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window with these masks.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::map<std::uint32_t, Clock::time_point> out;
    long long worst = 0;
    int sent = 0, answered = 0;
    std::uint32_t stamp = 1;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < length) {
        const auto now = Clock::now();
        if (now >= next) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = window;
            e.type = protocols;
            e.data.data32[0] = ping;
            e.data.data32[1] = stamp;
            e.data.data32[2] = window;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&e));
            xcb_flush(c);
            out[stamp++] = now;
            ++sent;
            next += interval;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::max<long long>(0, msBetween(Clock::now(), next))));
        bool gone = false;
        while (xcb_generic_event_t *ev = xcb_poll_for_event(c)) {
            // The window was destroyed (its program ended): pings sent since have no one to
            // answer them.
            if (ev->response_type == 0 &&
                reinterpret_cast<xcb_generic_error_t *>(ev)->error_code == XCB_WINDOW)
                gone = true;
            if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto *m = reinterpret_cast<xcb_client_message_event_t *>(ev);
                if (m->type == protocols && m->data.data32[0] == ping) {
                    auto it = out.find(m->data.data32[1]);
                    if (it != out.end()) {
                        worst = std::max(worst, msBetween(it->second, Clock::now()));
                        out.erase(it);
                        ++answered;
                    }
                }
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(c))
            return 2;
        if (gone)
            break;
    }
    const auto end = Clock::now();
    for (const auto &[s, when] : out)
        worst = std::max(worst, msBetween(when, end));
    std::printf("worst %lld answered %d of %d\n", worst, answered, sent);
    xcb_disconnect(c);
    return 0;
}
