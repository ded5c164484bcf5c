#pragma once
// Says when a notification area may have come or gone, so that its owner asks again whether
// there is one. On X11 the window system tells: a tray announces itself to the root window
// (a MANAGER message) and the one there is watched for its end, so nothing runs in between.
// Elsewhere it is looked for every two seconds.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace dravik {

class TrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatch(QObject *parent = nullptr);
    ~TrayWatch() override;

    void start();
    void stop();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void mayHaveChanged();

private:
    void watchTray(std::uint32_t window);
    void tell();

    QTimer poll_;
    bool active_ = false;
    void *connection_ = nullptr; // xcb_connection_t, kept out of this header
    std::uint32_t root_ = 0;
    std::uint32_t managerAtom_ = 0;
    std::uint32_t selectionAtom_ = 0; // _NET_SYSTEM_TRAY_S<screen>
    std::uint32_t tray_ = 0;          // the tray's window, watched for its end
};

} // namespace dravik
