#pragma once
#include <QApplication>

// The program's application object: an exception that escapes an event handler is written to the
// bug report, and the program then ends through its normal shutdown with exit code 3.
class ReportingApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr int kExitAfterException = 3;

    ReportingApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
