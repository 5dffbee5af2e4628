#pragma once

// True when the system reports a network interface that is up and not a loopback. Never throws.
bool IsInternetConnected();
