#pragma once
// The About panel, Panel1: the picture in its frame, the program's texts each over a navy
// copy, the mail link and "hide about >>>". Hidden until first opened; the slides move it.
#include <QObject>
#include <QString>
#include <vector>

class QWidget;

namespace dravik {

class CanvasImage;
class FlatButton;
class FrameworkControl;
class FrameworkLabel;
class Launcher;
class Panel;

class AboutPanel : public QObject {
    Q_OBJECT
public:
    AboutPanel(QWidget *form, Launcher &launcher);

    Panel *Panel1() const { return panel1_; } // the blue panel
    Panel *Panel2() const { return panel2_; } // the picture frame
    Panel *Panel3() const { return panel3_; } // the see-through ring around the picture
    Panel *Panel4() const { return panel4_; } // the frame's navy shadow
    CanvasImage *Image25() const { return image25_; }
    FrameworkLabel *Label107() const { return label107_; }     // the mail link, lime
    FrameworkLabel *Label109() const { return label109_; }     // its navy copy
    FlatButton *SpeedButton1() const { return speedButton1_; } // "hide about >>>"

    // What carries the window drag and the main popup menu: the panel, its frame and texts,
    // not the picture.
    const std::vector<FrameworkControl *> &surfaces() const { return surfaces_; }

    // The mail the link starts: to the contact, with a subject and a greeting.
    static QString mailUri();

public slots:
    void Label107MouseEnter(); // raised: one pixel up and left of its copy
    void Label107MouseLeave();
    void Label107Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameworkLabel *addText(const char *name, const char *text, int x, int y, bool aqua);

    Launcher &launcher_;
    Panel *panel1_;
    Panel *panel2_;
    Panel *panel3_;
    Panel *panel4_;
    CanvasImage *image25_;
    FrameworkLabel *label107_;
    FrameworkLabel *label109_;
    FlatButton *speedButton1_;
    std::vector<FrameworkControl *> surfaces_;
};

} // namespace dravik
