#pragma once
// The framework's label: paints only its glyphs (the window shows through around them),
// fits its size to its text, and keeps its right edge when right-justified, else its left.
#include "platform/widgets/DirectPaint.h"
#include "platform/widgets/FrameworkControl.h"

#include <QColor>
#include <QFontMetrics>

namespace dravik {

class FrameworkLabel : public FrameworkControl, public DirectPaint {
    Q_OBJECT
public:
    explicit FrameworkLabel(QWidget *parent = nullptr);

    // Shown literally: '&' is a plain character. Also the accessible name.
    QString text() const { return text_; }
    void setText(const QString &text);

    QColor fontColor() const { return fontColor_; }
    // Part of the font: a change refits.
    void setFontColor(const QColor &color);

    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter. Changing it alone does not refit.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    // Fits the size to the text now, keeping the edge the alignment anchors.
    void adjustBounds();

    // Where an auto-sized label now at `from` lands when it fits `text`: its size becomes
    // the text's and the anchored edge of `from` stays. An empty text measures as a blank.
    QRect fittedGeometry(const QString &text, const QRect &from, Qt::Alignment alignment) const;

    // One line of text in this label's font (of a text longer than any window, the part
    // drawn).
    QSize textExtent(const QString &text) const;

    bool paintDirectly(QPainter &painter) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintText(QPainter &painter);
    void measureFont();
    QSize measure(const QString &text, Qt::Alignment alignment) const;

    QString text_;
    QString shown_; // what is drawn: all of text_ unless it is longer than any window
    QColor fontColor_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool autoSize_ = true;
    QFontMetrics metrics_;
    QSize blankExtent_; // what an empty text measures
    QSize textExtent_;  // text_ as measured in the current font
};

} // namespace dravik
