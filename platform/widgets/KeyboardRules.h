#pragma once

// The keys every window of the program answers alike, whatever its own key handling says. Installed
// once on the application at start (tests install it as the program does):
// - Enter and keypad Enter on a focused push or tool button press that button, once, and nothing
//   else sees the key, its repeats or its release; a tool button with a menu opens it, on Alt+Down
//   too. Enter elsewhere is left to the window.
// - Tab and Shift+Tab leave a date or time box in one press; Left and Right step between its fields
//   and stop at the first and the last.
void InstallKeyboardRules();
