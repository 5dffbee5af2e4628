/*
 * Saves a window's position and size in the registry and puts them back so that the window lands
 * on a connected screen. Both directions build the same key from the form name and a suffix.
 * Restoring goes through two stages: PlacementForRestore replaces unusable stored numbers by the
 * primary screen's size, then FitPlacementToScreens fits the framed window into one screen's
 * available area. The calculations take plain rectangles and sizes, apart from the widget and
 * registry work.
 */
#include "common/klaFormPlacement.h"
#include "platform/ini/RegistryStore.h"
#include "platform/widgets/ScreenFit.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// A leading T or t becomes C: "TMainForm" gives "CMainForm". Other names, and an empty one, pass
// unchanged. Altering this rule would make placements already stored unreachable.
QString withC(const QString &s)
{
    if (s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('t')))
        return QLatin1Char('C') + s.mid(1);
    return s;
}

// The suffix is joined straight to "FormData" without a backslash, so "TUser" gives
// "FormDataCUser" and an empty suffix plain "FormData".
QString baseKey(const QString &KeySuffix)
{
    return QStringLiteral("HKCU\\Software\\Pennalow8\\FormData") + withC(KeySuffix);
}

QSize primaryScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}
}

QString FormPlacementKey(const QString &FormName, const QString &KeySuffix)
{
    return baseKey(KeySuffix) + QLatin1Char('\\') + withC(FormName);
}

// Negative coordinates become 0, and a corner beyond the right or bottom edge is stored as 650 or
// 450. On a 1920 wide screen 1920 is kept and 1921 becomes 650.
QPoint PlacementForSave(QPoint pos, QSize screen)
{
    int left = pos.x(), top = pos.y();
    if (left <= 0)
        left = 0;
    if (top <= 0)
        top = 0;
    if (left > screen.width())
        left = 650;
    if (top > screen.height())
        top = 450;
    return {left, top};
}

QRect PlacementForRestore(QRect stored, QSize screen)
{
    int left = stored.x(), top = stored.y(), width = stored.width(), height = stored.height();
    if (top < 0)
        top = 0;
    if (left < 0)
        left = 0;
    if (top > screen.height())
        top = 0;
    if (left > screen.width())
        left = 0;
    // A size may exceed the screen by 20 pixels before it is replaced: on a 1920 wide screen 1940
    // stays and 1941 becomes 650.
    if (width > screen.width() + 20)
        width = 650;
    if (height > screen.height() + 20)
        height = 450;
    return {left, top, width, height};
}

QRect FitPlacementToScreens(QRect frame, const QList<QRect> &available)
{
    if (available.isEmpty())
        return frame;
    // The first area is the fallback when the frame touches no screen, which is why the caller
    // puts the primary screen first.
    QRect area = available.first();
    int best = -1;
    for (const QRect &a : available) {
        // The screen holding the frame's centre wins outright. Failing that, the largest overlap
        // decides, and on a tie the earlier area is kept.
        if (a.contains(frame.center())) {
            area = a;
            break;
        }
        const QRect common = a.intersected(frame);
        const int overlap = common.isEmpty() ? 0 : common.width() * common.height();
        if (overlap > best && overlap > 0) {
            best = overlap;
            area = a;
        }
    }
    return FitRectInArea(frame, area);
}

bool SaveFormPlacement(QWidget *Form, const QString &FormName, const QString &KeySuffix, QString *error)
{
    RegistryStore registry;
    bool saved = registry.createKey(baseKey(KeySuffix));
    const QString key = FormPlacementKey(FormName, KeySuffix);
    // The &= form still runs each call after a failure, so one failed write does not stop the
    // others, yet the result is false.
    saved &= registry.createKey(key);
    // A minimized window keeps the values stored before, since its present geometry is not where
    // the user wants it back. The keys are still created.
    if (!Form->isMinimized()) {
        const QPoint pos = PlacementForSave(Form->pos(), primaryScreenSize());
        saved &= registry.writeInteger(key, QStringLiteral("CLeft"), pos.x());
        saved &= registry.writeInteger(key, QStringLiteral("CTop"), pos.y());
        saved &= registry.writeInteger(key, QStringLiteral("CWidth"), Form->width());
        saved &= registry.writeInteger(key, QStringLiteral("CHeight"), Form->height());
        saved &= registry.writeString(key, QStringLiteral("CState"),
                                      Form->isMaximized() ? QStringLiteral("wsMaximized")
                                                          : QStringLiteral("wsNormal"));
    }
    if (!saved && error)
        *error = registry.errorString();
    return saved;
}

bool StoreFormPlacement(bool Save, QWidget *Form, const QString &FormName, const QString &KeySuffix,
                        int, int, int)
{
    if (Save)
        return SaveFormPlacement(Form, FormName, KeySuffix);
    RegistryStore registry;
    // Restoring marks the product's key as the registry's open would; nothing read depends on it,
    // and the window's start tells of a store it cannot write.
    registry.createKey(baseKey(KeySuffix));
    const QString key = FormPlacementKey(FormName, KeySuffix);
    const QSize screen = primaryScreenSize();

    // False means that nothing was ever stored for this form, so the caller can tell a first start
    // from a restore.
    if (!registry.keyExists(key))
        return false;
    const auto left = registry.readInteger(key, QStringLiteral("CLeft"));
    const auto top = registry.readInteger(key, QStringLiteral("CTop"));
    const auto width = registry.readInteger(key, QStringLiteral("CWidth"));
    const auto height = registry.readInteger(key, QStringLiteral("CHeight"));
    // With a value missing the form is left as it is, but the result is still true because its key
    // exists.
    if (!left || !top || !width || !height)
        return true;
    const QRect r = PlacementForRestore(QRect(*left, *top, *width, *height), screen);
    // The stored size is the window without its frame; the framed window is what must fit.
    const QSize frameExtra = FrameExtra(Form);
    QList<QRect> areas;
    for (const QScreen *s : QGuiApplication::screens())
        areas.append(s->availableGeometry());
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas.prepend(primary->availableGeometry());
    // The frame is added for the fit and taken off again below: 800x600 with a frame of 16x39 is
    // fitted as 816x639.
    const QRect fitted = FitPlacementToScreens(QRect(r.topLeft(), r.size() + frameExtra), areas);
    // A minimum size larger than a small or scaled screen would push the window off it again.
    Form->setMinimumSize(Form->minimumSize().boundedTo(fitted.size() - frameExtra));
    // move() places the framed window while resize() sets the size without the frame, hence the
    // subtraction in the second call only.
    Form->move(fitted.topLeft());
    Form->resize(fitted.size() - frameExtra);
    return true;
}
