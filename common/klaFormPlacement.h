#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Saves a form's position and size in the registry store and restores them later, under
// HKCU\Software\Pennalow8\FormData<suffix>\<form name>, with a leading 'T'/'t' of the suffix and
// of the form name replaced by 'C'. Values: CLeft, CTop (the frame's position), CWidth, CHeight
// (the window's size without the frame, so a round trip does not grow it) and CState, which is
// written and never read. Nothing is written while the form is minimised. Saving returns what
// SaveFormPlacement returns; restoring returns True when the form's key exists, False when it
// finds none.
bool StoreFormPlacement(bool Save, QWidget *Form, const QString &FormName, const QString &KeySuffix,
                        int = 500, int = 700, int = 0);
// Saving alone: False when the registry store could not be written (it is left as it was), and
// error says why.
bool SaveFormPlacement(QWidget *Form, const QString &FormName, const QString &KeySuffix, QString *error = nullptr);

// The registry key of a form's placement.
QString FormPlacementKey(const QString &FormName, const QString &KeySuffix);
// Position as saved: below 0 -> 0, beyond the screen's width -> 650, beyond its height -> 450.
QPoint PlacementForSave(QPoint pos, QSize screen);
// Bounds as restored: negative or off-screen left/top -> 0, a width over the screen's width + 20
// -> 650, a height over its height + 20 -> 450.
QRect PlacementForRestore(QRect stored, QSize screen);
// A restored frame fitted to the screen it lands on: the screen holding its centre, else the one
// it overlaps most, else the first (the primary). It shrinks to the screen's available area and
// then moves inside it, so a placement saved on a larger, moved or differently scaled screen stays
// reachable. Geometry is in logical pixels, as the screens report it.
QRect FitPlacementToScreens(QRect frame, const QList<QRect> &available);
