#pragma once
// Edge locks for a fixed form: each control keeps its distance to the edges
// of its parent that it is locked to. A control locked to two opposite edges
// stretches with its parent; one locked to neither keeps its place.
//
// The distances are taken from the form's design sizes when a control is
// added, and applied again whenever a parent is resized.

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace tessaly {

class EdgeLocks : public QObject
{
    Q_OBJECT
public:
    explicit EdgeLocks(QObject *parent = nullptr);

    // The size the form was designed at for parent; added controls measure
    // their distances against it.
    void setDesignSize(QWidget *parent, QSize size);

    // Places widget at geometry (parent coordinates, at the parent's design
    // size) and locks it to edges.
    void add(QWidget *widget, const QRect &geometry, Qt::Edges edges);

    // Moves a locked widget to geometry at the parent's present size and
    // keeps its locks from there (a splitter moving controls, for example).
    void setGeometry(QWidget *widget, const QRect &geometry);

    Qt::Edges edges(const QWidget *widget) const;

    // Lays out every locked child of parent for its present size.
    void apply(QWidget *parent);

signals:
    // The locked children of parent were laid out for its new size.
    void applied(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Lock
    {
        QPointer<QWidget> widget;
        Qt::Edges edges;
        QMargins margins; // distance to the parent's left, top, right, bottom
        QSize size;       // size when not stretched
    };

    QRect geometryFor(const Lock &lock, QSize parentSize) const;
    void record(Lock &lock, const QRect &geometry, QSize parentSize);

    QHash<QWidget *, QSize> m_designSize;
    QList<Lock> m_locks;
};

} // namespace tessaly
