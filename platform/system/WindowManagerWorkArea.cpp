// The window manager's work area on X11: _NET_WORKAREA of the current desktop and the struts
// of the panels, read afresh at each call, so a panel or monitor that came or went is counted.
#include "platform/system/WorkArea.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace dravik {

namespace {

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A 32-bit list property; empty when absent or of another type.
std::vector<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property,
                                xcb_atom_t type) {
    if (property == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
    if (!r || r->format != 32 || r->type != type)
        return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    return {data, data + xcb_get_property_value_length(r.get()) / 4};
}

// The windows that may be panels: the managed clients, and the root's children for panels
// a manager does not list.
std::set<xcb_window_t> candidates(xcb_connection_t *c, xcb_window_t root, xcb_atom_t clients) {
    std::set<xcb_window_t> out;
    for (uint32_t w : cardinals(c, root, clients, XCB_ATOM_WINDOW))
        out.insert(w);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        out.insert(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return out;
}

} // namespace

std::optional<ScreenArea> windowManagerWorkArea(const ScreenArea &monitor) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = s->root;

    const std::vector<uint32_t> areas =
        cardinals(c, root, atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    if (areas.size() < 4)
        return std::nullopt;
    const std::vector<uint32_t> current =
        cardinals(c, root, atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    std::size_t desktop = current.empty() ? 0 : current[0];
    if (4 * desktop + 4 > areas.size())
        desktop = 0;
    const uint32_t *a = &areas[4 * desktop];
    const ScreenArea managerArea{int(a[0]), int(a[1]), int(a[2]), int(a[3])};

    const xcb_atom_t partial = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = atom(c, "_NET_WM_STRUT");
    const int w = s->width_in_pixels, h = s->height_in_pixels;
    std::vector<PanelStrut> struts;
    for (xcb_window_t win : candidates(c, root, atom(c, "_NET_CLIENT_LIST"))) {
        std::vector<uint32_t> v = cardinals(c, win, partial, XCB_ATOM_CARDINAL);
        if (v.size() < 12) {
            v = cardinals(c, win, plain, XCB_ATOM_CARDINAL);
            if (v.size() < 4)
                continue;
            // The old strut spans its whole edge.
            v.resize(4);
            v.insert(v.end(), {0, uint32_t(h - 1), 0, uint32_t(h - 1), 0, uint32_t(w - 1), 0,
                               uint32_t(w - 1)});
        }
        struts.push_back({int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]),
                          int(v[6]), int(v[7]), int(v[8]), int(v[9]), int(v[10]), int(v[11])});
    }
    return monitorWorkArea(monitor, {0, 0, w, h}, managerArea, struts);
}

} // namespace dravik
