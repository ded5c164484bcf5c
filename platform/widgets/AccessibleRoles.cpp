#include "platform/widgets/AccessibleRoles.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"

#include <QAccessibleWidget>

namespace dravik {

namespace {

QAccessibleInterface *accessibleFor(const QString &, QObject *object) {
    if (auto *label = qobject_cast<FrameworkLabel *>(object))
        return new QAccessibleWidget(label, QAccessible::StaticText);
    if (auto *image = qobject_cast<CanvasImage *>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = (QAccessible::installFactory(accessibleFor), true);
    (void)installed;
}

} // namespace dravik
