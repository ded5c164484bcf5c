#pragma once
// The optical door through dravik-door, a helper process per move: a tray that never answers
// keeps only that process busy, never the window, and the program ends without waiting for it.
#include "platform/door/OpticalDoor.h"

#include <QObject>
#include <QString>
#include <map>

namespace dravik {

class HelperDoor : public QObject, public OpticalDoor {
    Q_OBJECT
public:
    // helperPath empty: dravik-door next to the running program.
    explicit HelperDoor(QString helperPath = {}, QObject *parent = nullptr);
    ~HelperDoor() override; // leaves a helper still moving a door to finish on its own

    bool move(const QString &device, Move how) override;

    bool isMoving(const QString &device) const { return moves_.count(device) != 0; }
    // The helper's process id while a move of `device` is under way, else 0.
    qint64 helperPid(const QString &device) const;

    static QString defaultHelperPath();

signals:
    // A move has ended; message is the helper's account of it ("" when it went well).
    void finished(const QString &device, dravik::OpticalDoor::Move how, bool ok,
                  const QString &message);

private:
    struct Running;
    void reap(const QString &device);

    QString helperPath_;
    std::map<QString, Running *> moves_;
};

} // namespace dravik
