#pragma once
// The link panels' own controls, as the framework draws them: rounded shapes and flat speed
// buttons whose caption lies over a navy copy of itself.
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkControl.h"

#include <QAbstractButton>

namespace dravik {

class FrameworkLabel;

// A rounded rectangle filled with its brush inside a one-pixel black pen. It only paints;
// mouse events and the popup menu come with FrameworkControl.
class RoundShape : public FrameworkControl {
    Q_OBJECT
public:
    explicit RoundShape(QWidget *parent = nullptr);
    TColor brushColor() const { return brush_; }
    void setBrushColor(TColor c);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor brush_ = clBlue;
};

// A flat button: no face of its own, a bold caption centred in its font colour, a frame only
// while the pointer is on it or it has the keyboard focus. Space, Enter and Return press it.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(QWidget *parent = nullptr);
    TColor fontColor() const { return fontColor_; }
    void setFontColor(TColor c);
    // Where the caption is drawn, in the button's coordinates.
    QRect captionRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TColor fontColor_ = clBlack;
    bool hovered_ = false;
};

// A flat button at bounds with its navy shadow label one pixel right of and below its caption;
// both are named (button, shadow), the label made first so the button lies over it.
FlatButton *makeShadowedButton(QWidget *parent, const char *buttonName, const char *shadowName,
                               const QString &caption, QRect bounds, TColor fontColor,
                               const QString &description);

} // namespace dravik
