/*
 * Bridges evaluate() to the number fields: callers get plain text back and cannot tell fault kinds
 * apart.
 */
#include "gridlist/evaluatorui.h"

#include "core/services.h"
#include "gridlist/evaluator.h"

namespace tessaly {

QString Evaluator::Eval(const QString &expression)
{
    const EvalOutcome out = evaluate(expression);
    if (out.ok())
        return out.text;
    Services::alert(out.message, m_parent);
    return QString();
}

} // namespace tessaly
