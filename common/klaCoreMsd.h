#pragma once
#include <QColor>
#include <QWidget>

class QKeyEvent;

// Colours are given the way the rest of the program writes them: $BBGGRR.
QColor ColorFromBGR(quint32 bgr);

enum TFocusState : unsigned { fsMouseCaptured = 1u << 0, fsKeyboardCaptured = 1u << 1, fsPressed = 1u << 2 };
using TFocusStates = unsigned;

// A custom-drawn windowed control that tracks hover, keyboard focus and the pressed state.
class TCustom2KControl : public QWidget
{
    Q_OBJECT
public:
    explicit TCustom2KControl(QWidget *parent = nullptr);

    TFocusStates focusStates() const { return m_focusStates; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    virtual void Click();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setState(TFocusState state, bool on);

    TFocusStates m_focusStates = 0;
    QColor m_color;
    QString m_caption;
};

// The flat rounded push button used inside the balloon window.
class TkvButton : public TCustom2KControl
{
    Q_OBJECT
public:
    explicit TkvButton(QWidget *parent = nullptr);

    bool isDefault() const { return m_default; }
    void setDefault(bool on);
    bool isCancel() const { return m_cancel; }
    void setCancel(bool on) { m_cancel = on; }
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    // Hands the button's modal result to its form (a window with a "ModalResult" property, or a
    // QDialog), then clicks.
    void Click() override;

    // Enter on a Default button or Esc on a Cancel button of `form` that can take the focus
    // clicks it; returns whether the key was used.
    static bool DialogKey(QWidget *form, QKeyEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void DrawCaption(QPainter &painter, const QRect &rect);
    virtual void UpdateRegion();

private:
    bool m_default = false;
    bool m_cancel = false;
    int m_modalResult = 0;
};
