// The X shape of a window, as a bitmap of its pixels, for the desktop checks:
//   shape_dump WINDOW OUT.pbm [clear]
// writes a plain PBM of the window's size (1: inside the bounding shape) and, with "clear",
// then takes the shape away, so that a screenshot shows all that the window paints.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && strcmp(argv[3], "clear") != 0)) {
        fprintf(stderr, "usage: %s WINDOW OUT.pbm [clear]\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(strtoul(argv[1], nullptr, 0));
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) {
        fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    const int width = geometry->width, height = geometry->height;
    free(geometry);

    xcb_shape_query_extents_reply_t *extents =
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
    const bool shaped = extents && extents->bounding_shaped;
    free(extents);

    // Without a shape of its own the window is all of its rectangle.
    std::vector<char> inside(std::size_t(width) * std::size_t(height), shaped ? 0 : 1);
    if (shaped) {
        xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (!reply) {
            fprintf(stderr, "cannot read the shape\n");
            return 1;
        }
        const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply);
        const int count = xcb_shape_get_rectangles_rectangles_length(reply);
        for (int i = 0; i < count; ++i)
            for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y)
                for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x)
                    if (x >= 0 && y >= 0 && x < width && y < height)
                        inside[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 1;
        free(reply);
    }

    FILE *out = fopen(argv[2], "w");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    fprintf(out, "P1\n%d %d\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            fputc(inside[std::size_t(y) * std::size_t(width) + std::size_t(x)] ? '1' : '0', out);
        fputc('\n', out);
    }
    if (fclose(out) != 0) {
        fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    if (argc == 4) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
        xcb_flush(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    }
    xcb_disconnect(c);
    printf("%d %d %s\n", width, height, shaped ? "shaped" : "unshaped");
    return 0;
}
