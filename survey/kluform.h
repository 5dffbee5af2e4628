#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTabWidget;
class TStandardSystemMenu;
class TuqButton;

// The text of the "Feedback" page with every "%PRODUCT%" replaced by the product name.
QString feedbackPageText(const QString &productName);
// The text of the "What's Next?" page.
QString whatsNextPageText();

// The survey window: names the product, asks for feedback and opens its survey page on Yes.
class TUninstall : public QWidget
{
    Q_OBJECT

public:
    TUninstall(const QString &productCode, QWidget *applicationWindow, QWidget *parent = nullptr);

    QString verb() const { return m_verb; }
    QString productName() const { return m_productName; }
    QString surveyAddress() const { return m_surveyAddress; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void btnOKClick();

    QTabWidget *m_nb;
    QLabel *m_html;
    QLabel *m_ts1;
    TuqButton *m_btnOK;
    TuqButton *m_btnCancel;
    TStandardSystemMenu *m_systemMenu;
    QString m_verb;
    QString m_productName;
    QString m_surveyAddress;
    bool m_centred = false;
};
