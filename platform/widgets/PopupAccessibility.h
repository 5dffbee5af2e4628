#pragma once

// Open popup menus become children of the application's accessibility root, so a screen reader
// walking the tree from the root finds them and their items (Qt leaves popups out of it).
// Call before anything asks for the application's accessibility interface; calling again is harmless.
void ShowPopupsToAccessibility();
