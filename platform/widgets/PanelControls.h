#pragma once
// The link panels' rounded shapes, as the framework draws them.
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkControl.h"

namespace dravik {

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

} // namespace dravik
