#pragma once

class QDateTimeEdit;

// Makes a date or date-and-time box hold wall-clock values, as the data file and the settings keep
// them: its values are marked Qt::UTC, so no day lacks its midnight (clocks put forward at 00:00)
// and no time is moved by a change of the clocks. The value and range it shows stay as they read.
// Every value put into the box afterwards is a wall-clock one (WallClock, platform/sql/OleDate).
void UseWallClock(QDateTimeEdit *edit);
