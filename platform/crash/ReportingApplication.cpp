#include "platform/crash/ReportingApplication.h"
#include "platform/crash/ExceptionReporter.h"
#include <QMetaObject>

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Exceptions raised while the program winds down follow from the first one.
        static bool reported = false;
        if (!reported) {
            reported = true;
            ExceptionReporter::reportCurrentException();
        }
        // Leaves every event loop now, or the main one as soon as it runs.
        QCoreApplication::exit(kExitAfterException);
        QMetaObject::invokeMethod(this, [] { QCoreApplication::exit(kExitAfterException); },
                                  Qt::QueuedConnection);
        return false;
    }
}
