#pragma once
// The side-file unit lives with the file-name helpers (Core only), so the settings and data
// layers write through it too.
#include "platform/files/SideFile.h"
