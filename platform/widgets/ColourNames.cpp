#include "platform/widgets/ColourNames.h"

namespace dravik {

namespace {

// The framework's sixteen standard colours.
constexpr struct {
    TColor colour;
    const char *name;
} Named[] = {
    {rgbColor(0, 0, 0), "black"},        {rgbColor(128, 0, 0), "maroon"},
    {rgbColor(0, 128, 0), "green"},      {rgbColor(128, 128, 0), "olive"},
    {rgbColor(0, 0, 128), "navy"},       {rgbColor(128, 0, 128), "purple"},
    {rgbColor(0, 128, 128), "teal"},     {rgbColor(128, 128, 128), "grey"},
    {rgbColor(192, 192, 192), "silver"}, {rgbColor(255, 0, 0), "red"},
    {rgbColor(0, 255, 0), "lime"},       {rgbColor(255, 255, 0), "yellow"},
    {rgbColor(0, 0, 255), "blue"},       {rgbColor(255, 0, 255), "fuchsia"},
    {rgbColor(0, 255, 255), "aqua"},     {rgbColor(255, 255, 255), "white"},
};

} // namespace

QString spokenColour(TColor c) {
    const QString code = QStringLiteral("#%1%2%3")
                             .arg(redOf(c), 2, 16, QLatin1Char('0'))
                             .arg(greenOf(c), 2, 16, QLatin1Char('0'))
                             .arg(blueOf(c), 2, 16, QLatin1Char('0'))
                             .toUpper();
    for (const auto &n : Named)
        if (n.colour == (c & 0xFFFFFF))
            return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(n.name), code);
    return code;
}

} // namespace dravik
