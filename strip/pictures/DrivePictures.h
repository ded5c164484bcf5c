#pragma once
#include <QIcon>
#include <QImage>

// The program's own pictures, drawn in code. Each is built on first use and cached, so
// callers may ask for them on every scan: they get a shared copy of the same image.
namespace dravik::pictures {

// Drive-type pictures: 35 x 35, 16 bits per pixel, shown stretched to 15 x 15. The
// bottom-left pixel holds the background colour, which occurs nowhere inside the drawing,
// so an image control that treats that colour as see-through shows only the drive.
QImage Image_rem_b(); // removable drive (a USB stick)
QImage Image_hdd_b(); // fixed disk (also used for RAM disks)
QImage Image_net_b(); // network drive
QImage Image_cd_b();  // optical drive
QImage Image_un_b();  // any other kind of drive

// The CD-door picture: 12 x 12, opaque, in the 16 standard colours (an eject symbol).
QImage Im_CD_C();

// The notification-area icon: a small drive over a usage bar, drawn by hand for 16, 22, 24
// and 32 pixels and in the 32-pixel proportions for any other size asked for (a panel on a
// scaled screen asks for more pixels). Needs no QGuiApplication until a pixmap is asked for.
QIcon trayIcon();

} // namespace dravik::pictures
