#pragma once

class QWidget;

// Moves a form to the middle of its screen's free area (backup, restore and their prompt open there).
void CentreOnScreen(QWidget *form);
