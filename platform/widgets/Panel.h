#pragma once
// The framework's panel: a filled rectangle with an optional one-line caption and bevel.
// It only paints; clicks, hints and the popup menu come with FrameworkControl.
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkControl.h"

#include <QString>

namespace dravik {

class Panel : public FrameworkControl {
    Q_OBJECT
public:
    enum class Alignment { Left, Right, Center };
    enum class Bevel { None, LoweredInner };

    explicit Panel(QWidget *parent = nullptr);

    TColor color() const { return color_; }
    void setColor(TColor c);

    // Drawn as given: '&' is a plain character, not a mnemonic.
    QString caption() const { return caption_; }
    void setCaption(const QString &text);

    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);

    TColor fontColor() const { return fontColor_; }
    void setFontColor(TColor c);

    bool bold() const { return font().bold(); }
    void setBold(bool on);

    Bevel bevel() const { return bevel_; }
    void setBevel(Bevel b);

    // The accessible name kept up to date with what the panel shows: what it is, then its
    // caption ("Size unit: Mbyt") or its colour ("Bar colour: blue (#0000FF)").
    enum class Says { Caption, Colour };
    void setSpokenName(const QString &what, Says says);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSpokenName();

    QString spokenWhat_; // none: the accessible name is left as set
    Says says_ = Says::Caption;
    TColor color_ = clSilver;
    QString caption_;
    Alignment alignment_ = Alignment::Center;
    TColor fontColor_ = clBlack;
    Bevel bevel_ = Bevel::None;
};

} // namespace dravik
