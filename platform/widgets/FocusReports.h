#pragma once

class QObject;

// Only the control that has the keyboard focus tells a screen reader it is focused. Qt 6.4's tables
// report a focused cell whenever their current cell changes, also while the focus is elsewhere
// (a list filled by another control, a hidden calendar following its date box), and a screen
// reader then leaves the focused control for them. Open popups (menus, drop-down lists) keep their
// reports. Call once at start; calling again is harmless.
void KeepFocusReportsWithTheFocus();

// Whether a focus report from `reporter` reaches the screen reader: it is the focused control, a
// part or a holder of it, or it sits in an open popup.
bool ReportsTheFocus(const QObject *reporter);
