#pragma once
// The framework's flat speed button, the one kind every panel uses: no face of its own, a bold
// caption centred over a darker copy of itself, Tab to reach it and Space, Enter or Return to
// press it. Screen readers meet a push button named by its caption.
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkControl.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace dravik {

class FlatButton : public FrameworkControl {
    Q_OBJECT
public:
    explicit FlatButton(QWidget *parent = nullptr);

    // Drawn as given; also the accessible name.
    QString text() const { return text_; }
    void setText(const QString &text);
    TColor fontColor() const { return fontColor_; }
    void setFontColor(TColor c);
    // The darker copy: navy, at this offset from the caption.
    TColor shadowColor() const { return clNavy; }
    QPoint shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(QPoint offset);
    // Framed: raised while the pointer is on it, lowered with the caption one pixel down and
    // right while it is pressed (the link panels' buttons). Unframed buttons show no change.
    bool framed() const { return framed_; }
    void setFramed(bool on);
    // Pressed with the pointer still on it.
    bool isDown() const { return down_; }

    // Where the caption is drawn, in the button's coordinates.
    QRect captionRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setDown(bool on);

    QString text_;
    TColor fontColor_ = clBlack;
    QPoint shadowOffset_{1, 1};
    bool framed_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool down_ = false;
};

// A named flat button at bounds with that caption, colour and shadow offset; its description
// tells screen readers what it does.
FlatButton *makeFlatButton(QWidget *parent, const QString &name, const QString &caption,
                           QRect bounds, TColor fontColor, QPoint shadowOffset,
                           const QString &description);

} // namespace dravik
