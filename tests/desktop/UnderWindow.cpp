// A plain window of "another program" for the desktop checks: one solid colour, no frame,
// at the given place; prints each button press (root coordinates) on stdout.
//   under_window X Y WIDTH HEIGHT RRGGBB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Interns the name with a blocking round trip. The 0 passed as only_if_exists makes the server
// create an atom it doesn't know yet, so XCB_ATOM_NONE comes back only when the request itself
// fails. The reply is allocated by xcb and belongs to the caller, hence the free().
xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s X Y WIDTH HEIGHT RRGGBB\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const auto width = uint16_t(atoi(argv[3])), height = uint16_t(atoi(argv[4]));
    // Read as hexadecimal and used unchanged as the pixel value: "ff0000" becomes 0xff0000, which
    // is red on a TrueColor visual with the usual RGB layout.
    const auto colour = uint32_t(strtoul(argv[5], nullptr, 16));

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // xcb reads these values in ascending order of their mask bits, whatever order the mask names
    // them in: the back pixel has to stand before the event mask.
    const uint32_t values[] = {colour, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE |
                                           XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), width,
                      height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    // User-given position and size, so the window manager keeps them.
    uint32_t sizeHints[18] = {};
    // The first word says which of the later ones count; the fields whose flag is unset stay zero
    // and are ignored.
    sizeHints[0] = 1 | 2; // USPosition | USSize
    sizeHints[1] = uint32_t(x);
    sizeHints[2] = uint32_t(y);
    sizeHints[3] = width;
    sizeHints[4] = height;
    const xcb_atom_t normalHints = XCB_ATOM_WM_NORMAL_HINTS;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, normalHints, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);
    // No decorations, so the client area is where it was asked to be.
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    // The first word, 2, marks only the decorations field as set; that field is the third word,
    // and 0 there asks for none.
    const uint32_t motifHints[5] = {2, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, motifHints);
    const char title[] = "under_window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    // WM_CLASS holds two strings, instance and class, each ended by a NUL. The full sizeof keeps
    // the last one, 13 + 12 = 25 bytes, whereas the title above is sent without its NUL.
    const char wmClass[] = "under_window\0UnderWindow";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const auto pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    // Mapped only after the properties are set, since a window manager reads them when it handles
    // the map request.
    xcb_map_window(c, w);
    xcb_flush(c);
    // Into a pipe stdout would be fully buffered; line buffering lets a reader see each line as it
    // is printed. It has to be set before the first output.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    // Only the first expose is announced; later ones, as after being uncovered, print nothing.
    bool announced = false;
    // Runs until xcb returns null, which it does once the connection is broken; there is no other
    // way out. Each event is the caller's to free.
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        // The top bit marks events sent by another client with SendEvent; masking it off treats
        // them like the server's own.
        switch (event->response_type & 0x7F) {
        case XCB_EXPOSE:
            if (!announced) {
                printf("mapped 0x%x\n", w);
                announced = true;
            }
            break;
        case XCB_BUTTON_PRESS: {
            const auto *press = reinterpret_cast<xcb_button_press_event_t *>(event);
            printf("press %d %d %d\n", press->detail, press->root_x, press->root_y);
            break;
        }
        default:
            break;
        }
        free(event);
    }
    return 0;
}
