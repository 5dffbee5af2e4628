/*
 * Judges connectivity from the local interfaces alone: nothing is sent, so true does not prove
 * that a server can be reached.
 */
#include "app/files/InternetCheck.h"

#include <QNetworkInterface>

bool IsInternetConnected()
{
    try {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &iface : interfaces) {
            const auto flags = iface.flags();
            // An interface also needs an address: a running link that has none yet does not count.
            if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
                && !(flags & QNetworkInterface::IsLoopBack) && !iface.addressEntries().isEmpty())
                return true;
        }
    } catch (...) {
    }
    return false;
}
