#pragma once
// The shared custom controls: medButton (a push button the program paints,
// with normal, hover and pushed looks), LabelClass (a label that turns white
// on the program's own dark background) and optionTimer (reports the Alt key
// going down and up).

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

namespace tessaly {

class medButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit medButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

    bool isHovered() const { return m_hover; }

signals:
    // A press on the button ended over it.
    void Action();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hover = false;
};

class LabelClass : public QLabel
{
    Q_OBJECT
public:
    explicit LabelClass(QWidget *parent = nullptr);
    explicit LabelClass(const QString &text, QWidget *parent = nullptr);

    // Applies the text colour for the current appearance.
    void updateAppearance();

protected:
    void changeEvent(QEvent *event) override;
};

class optionTimer : public QTimer
{
    Q_OBJECT
public:
    explicit optionTimer(QObject *parent = nullptr);
    bool altDown() const { return m_down; }

    // One poll of the Alt key (the timer calls it every 200 ms).
    void poll();

signals:
    void KeyDown();
    void KeyUp();

private:
    bool m_down = false;
};

} // namespace tessaly
