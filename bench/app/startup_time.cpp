// How long the gadget takes from exec to its window mapped and first painted, as the user
// meets it: the window manager's frame of its window mapped, then the first pixel of it that
// is no longer the black of the root (Xvfb -br) on the screen.
//   bench_startup_time RUNS PROGRAM [ARGS...]
// Starts the program RUNS times in turn (ending each with SIGTERM) and prints each run and the
// median. The first run is a warm-up and is not counted. For comparison, the bare Qt window of
// as many widgets: bench_startup_time RUNS bench_bare_window.
#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Whether the window, or a window within it (the client in a frame), is the process's: the
// panel maps windows of its own (the tray's) when the gadget docks its icon.
bool belongsTo(xcb_connection_t *c, xcb_window_t top, pid_t pid, xcb_atom_t wmPid) {
    std::vector<xcb_window_t> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t w : level) {
            xcb_get_property_reply_t *p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool his = p && xcb_get_property_value_length(p) == 4 &&
                             *static_cast<std::uint32_t *>(xcb_get_property_value(p)) ==
                                 static_cast<std::uint32_t>(pid);
            std::free(p);
            if (his)
                return true;
            if (xcb_query_tree_reply_t *t =
                    xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)) {
                const xcb_window_t *children = xcb_query_tree_children(t);
                next.insert(next.end(), children, children + xcb_query_tree_children_length(t));
                std::free(t);
            }
        }
        level = std::move(next);
    }
    return false;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Run {
    double mapped = -1, painted = -1;
};

Run once(xcb_connection_t *c, xcb_window_t root, char **argv) {
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    Run run;
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    const auto give_up = start + std::chrono::seconds(10);
    xcb_window_t frame = XCB_WINDOW_NONE;
    while (Clock::now() < give_up && run.painted < 0) {
        if (frame != XCB_WINDOW_NONE) {
            xcb_get_geometry_reply_t *g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr);
            if (g) {
                xcb_get_image_reply_t *img =
                    xcb_get_image_reply(c,
                                        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, g->x,
                                                      g->y, g->width, g->height, ~0u),
                                        nullptr);
                if (img) {
                    const std::uint8_t *px = xcb_get_image_data(img);
                    const int n = xcb_get_image_data_length(img);
                    if (std::any_of(px, px + n, [](std::uint8_t b) { return b != 0; }))
                        run.painted = msBetween(start, Clock::now());
                    std::free(img);
                }
                std::free(g);
            }
            if (run.painted < 0)
                usleep(500);
            continue;
        }
        xcb_generic_event_t *e = xcb_poll_for_event(c);
        if (!e) {
            usleep(100);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
            if (m->event == root && !m->override_redirect && belongsTo(c, m->window, pid, wmPid)) {
                run.mapped = msBetween(start, Clock::now());
                frame = m->window;
            }
        }
        std::free(e);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // What the run left queued belongs to it.
    while (xcb_generic_event_t *e = xcb_poll_for_event(c))
        std::free(e);
    return run;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "%s: RUNS must be at least 1\n", argv[0]);
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::vector<double> mapped, painted;
    for (int i = 0; i <= runs; ++i) {
        const Run r = once(c, root, argv + 2);
        if (r.painted < 0) {
            std::fprintf(stderr, "run %d: the window was not mapped and painted in 10 s\n", i);
            return 1;
        }
        std::printf("run %d: mapped %.1f ms, painted %.1f ms%s\n", i, r.mapped, r.painted,
                    i == 0 ? " (warm-up)" : "");
        if (i > 0) {
            mapped.push_back(r.mapped);
            painted.push_back(r.painted);
        }
        usleep(1000000); // the last one gone, its store written
    }
    std::sort(mapped.begin(), mapped.end());
    std::sort(painted.begin(), painted.end());
    std::printf("median of %d: mapped %.1f ms, painted %.1f ms (fastest %.1f / %.1f)\n", runs,
                mapped[mapped.size() / 2], painted[painted.size() / 2], mapped[0], painted[0]);
}
