#include "survey/kluSurvey.h"
#include "survey/kluform.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brix"));
    QCoreApplication::setApplicationName(QStringLiteral("Brix Uninstall Utility"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.7.0"));

    // The window that stands for the application itself. The form carries its own taskbar
    // entry, so this one is never shown; the form keeps its system menu in line with it.
    QWidget applicationWindow;
    applicationWindow.setWindowTitle(surveyApplicationTitle());

    const QString code = surveyProductCode(QCoreApplication::arguments());
    if (!surveyGateAdmits(code)) {
        QMessageBox::information(nullptr, surveyApplicationTitle(), surveyRefusalText());
        return 0;
    }

    TUninstall form(code, &applicationWindow);
    form.show();
    return app.exec();
}
