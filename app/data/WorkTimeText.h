#pragma once
#include <QString>

// A duration in days as "26h:5m:0s": whole hours (not wrapped), minutes, seconds; milliseconds
// rounded first, then dropped. Meant for values of 0 and more.
QString WorkTimeText(double value);
