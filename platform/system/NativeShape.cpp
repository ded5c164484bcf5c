/*
 * Turns a region into X rectangles and sets them as the window's bounding shape through Qt's own
 * xcb connection. Each precondition is checked first, and false means that nothing was sent.
 */
#include "platform/system/NativeShape.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace dravik {

bool setNativeShape(QWindow *window, const QRegion &nativePixels) {
    if (!window || !window->handle() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    // The protocol holds positions and sizes in 16 bits, so larger values would wrap in these
    // casts.
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(nativePixels.rectCount()));
    for (const QRect &r : nativePixels)
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    // SET replaces the earlier shape; an empty region sends no rectangles and leaves nothing of
    // the window visible.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
    return true;
}

} // namespace dravik
