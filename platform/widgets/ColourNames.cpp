/*
 * Puts a colour into words for the user by building its hex code from the three channels, then
 * searching a fixed table for a name to set before it. A colour not in the table is given by its
 * code alone.
 */
#include "platform/widgets/ColourNames.h"

#include <QCoreApplication>

namespace dravik {

namespace {

// The framework's sixteen standard colours.
constexpr struct {
    TColor colour;
    // Holds the untranslated literal; the lookup happens on each call, under the same "platform"
    // context the entries are marked with. A differing context would leave the names in English.
    const char *name;
} Named[] = {
    {rgbColor(0, 0, 0), QT_TRANSLATE_NOOP("platform", "black")},
    {rgbColor(128, 0, 0), QT_TRANSLATE_NOOP("platform", "maroon")},
    {rgbColor(0, 128, 0), QT_TRANSLATE_NOOP("platform", "green")},
    {rgbColor(128, 128, 0), QT_TRANSLATE_NOOP("platform", "olive")},
    {rgbColor(0, 0, 128), QT_TRANSLATE_NOOP("platform", "navy")},
    {rgbColor(128, 0, 128), QT_TRANSLATE_NOOP("platform", "purple")},
    {rgbColor(0, 128, 128), QT_TRANSLATE_NOOP("platform", "teal")},
    {rgbColor(128, 128, 128), QT_TRANSLATE_NOOP("platform", "grey")},
    {rgbColor(192, 192, 192), QT_TRANSLATE_NOOP("platform", "silver")},
    {rgbColor(255, 0, 0), QT_TRANSLATE_NOOP("platform", "red")},
    {rgbColor(0, 255, 0), QT_TRANSLATE_NOOP("platform", "lime")},
    {rgbColor(255, 255, 0), QT_TRANSLATE_NOOP("platform", "yellow")},
    {rgbColor(0, 0, 255), QT_TRANSLATE_NOOP("platform", "blue")},
    {rgbColor(255, 0, 255), QT_TRANSLATE_NOOP("platform", "fuchsia")},
    {rgbColor(0, 255, 255), QT_TRANSLATE_NOOP("platform", "aqua")},
    {rgbColor(255, 255, 255), QT_TRANSLATE_NOOP("platform", "white")},
};

} // namespace

QString spokenColour(TColor c) {
    // Red comes first here although it is the lowest byte of the value: 0xA56E3A becomes #3A6EA5.
    // Zero padding keeps each channel at two digits.
    const QString code = QStringLiteral("#%1%2%3")
                             .arg(redOf(c), 2, 16, QLatin1Char('0'))
                             .arg(greenOf(c), 2, 16, QLatin1Char('0'))
                             .arg(blueOf(c), 2, 16, QLatin1Char('0'))
                             .toUpper();
    // The top byte is masked off because the code above ignores it too, so name and code agree.
    for (const auto &n : Named)
        if (n.colour == (c & 0xFFFFFF))
            return QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("platform", n.name),
                                                 code);
    return code;
}

} // namespace dravik
