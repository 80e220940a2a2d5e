#pragma once
// Small controls of the main window's form that Qt has no direct
// counterpart for: a painted rectangle (panel, separator line, colour
// swatch), a two-segment switch, a pair of up/down arrows and the splitter
// grip between the editor canvas and the grid list.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QWidget>

class QPushButton;
class QToolButton;
class QButtonGroup;

namespace tessaly {

// A filled rectangle with a border and rounded corners.
class RoundedRect : public QFrame
{
    Q_OBJECT
public:
    explicit RoundedRect(QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &c);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &c);
    int borderThickness() const { return m_thickness; }
    void setBorderThickness(int t);
    int cornerSize() const { return m_corner; }
    void setCornerSize(int c);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::white;
    QColor m_border = Qt::black;
    int m_thickness = 1;
    int m_corner = 0;
};

// The text colour swatch: a small rounded rectangle that reports mouse down
// and up so the window can open the colour dialog.
class ColourSwatch : public RoundedRect
{
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget *parent = nullptr);

signals:
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Segments side by side, one selected at a time.
class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void addSegment(const QString &caption, int width);
    int count() const { return int(m_buttons.size()); }
    QString segmentText(int index) const;
    int selectedIndex() const { return m_selected; }
    // Selects a segment without raising Action.
    void setSelectedIndex(int index);
    // Presses a segment as the user would.
    void press(int index);
    // The segment buttons, left to right (tests press them).
    QPushButton *segment(int index) const;

signals:
    // A segment was pressed by the user.
    void Action(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QList<QPushButton *> m_buttons;
    QList<int> m_widths;
    int m_selected = -1;
};

// Up and down arrows stacked in one narrow control.
class UpDownArrows : public QWidget
{
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void UpPressed();
    void DownPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

// The splitter grip: reports press and drag positions and shows the
// up-down resize pointer.
class ResizerGrip : public QWidget
{
    Q_OBJECT
public:
    explicit ResizerGrip(QWidget *parent = nullptr);

signals:
    void MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseEnter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
};

} // namespace tessaly
