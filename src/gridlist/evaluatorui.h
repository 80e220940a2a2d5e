#pragma once
// Evaluator::Eval: the evaluator as the number fields use it. A fault is
// shown to the user in one message box, and then the empty text comes back.

#include <QString>

class QWidget;

namespace tessaly {

class Evaluator
{
public:
    explicit Evaluator(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }

    // The value of expression as text, or "" after the fault's message.
    QString Eval(const QString &expression);

private:
    QWidget *m_parent;
};

} // namespace tessaly
