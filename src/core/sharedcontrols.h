#pragma once
// The shared custom controls: medButton (a push button the program paints,
// with normal, hover and pushed looks), LabelClass (a label that turns white
// on the program's own dark background) and optionTimer (reports the Alt key
// going down and up).

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QTimer>

class QAbstractItemView;

namespace tessaly {

// The row that rows dropped at pos in a list go before: the row under the
// point, or the one after it in its lower half; past the rows, the end.
int dropRowAt(const QAbstractItemView *view, QPoint pos);

class medButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { Normal, Hover, Pushed };

    explicit medButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The caption is the button's text ("label" until a form sets it).
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    // The caption's colour outside dark mode; painting sets it as the look needs.
    QColor textColour = Qt::black;

    State state() const { return m_state; }
    bool isHovered() const { return m_state == State::Hover; }

    // Where the caption's left edge and baseline go for a drawing area of
    // width gW and height gH (exposed for tests).
    static QPoint captionOrigin(double gW, double gH, double textWidth, double ascent);

signals:
    // A press that began on the button ended, wherever the pointer is.
    void Action();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setState(State s);
    State m_state = State::Normal;
    bool m_pressed = false;
};

class LabelClass : public QLabel
{
    Q_OBJECT
public:
    explicit LabelClass(QWidget *parent = nullptr);
    explicit LabelClass(const QString &text, QWidget *parent = nullptr);

    // Turns the text white unless the system is in dark mode; runs once when
    // the label is first shown, and may be called earlier by a form.
    void updateAppearance();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_opened = false;
};

class optionTimer : public QTimer
{
    Q_OBJECT
public:
    explicit optionTimer(QObject *parent = nullptr);

    // True from the tick that raised KeyDown until the tick that raises KeyUp.
    bool Pressed() const { return m_down; }
    bool altDown() const { return m_down; }

    // One tick: compares the Alt key with Pressed (the timer calls it).
    void poll();

signals:
    void KeyDown();
    void KeyUp();

private:
    bool m_down = false;
};

} // namespace tessaly
