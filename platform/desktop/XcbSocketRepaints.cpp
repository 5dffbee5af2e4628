/*
 * Remembers whether the variable was set here, so done() removes only that setting and a second
 * call does nothing.
 */
#include "platform/desktop/XcbSocketRepaints.h"

#include <QByteArray>

namespace {
constexpr char kVariable[] = "QT_XCB_NO_MITSHM";
}

XcbSocketRepaints::XcbSocketRepaints()
{
    if (qEnvironmentVariableIsSet(kVariable))
        return;
    m_set = qputenv(kVariable, QByteArrayLiteral("1"));
}

void XcbSocketRepaints::done()
{
    if (m_set)
        qunsetenv(kVariable);
    m_set = false;
}
