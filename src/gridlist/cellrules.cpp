/*
 * Applies the rules of a finished cell edit to a copy of the row's texts while recording each
 * message and write in order. cellEditRules picks the rule by column, and both rules work through
 * one Steps object, so a later test sees what an earlier step wrote. The centring of a grid is
 * separate arithmetic that shares no state with the edits.
 */
#include "gridlist/cellrules.h"

#include "core/platform.h"
#include "gridlist/evaluator.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Keeps the step list and the row's texts in agreement: a write goes to both, and value() reads
// the updated texts. It holds a reference, so the result must outlive it.
class Steps
{
public:
    Steps(CellEditResult &result, int column)
        : m_result(result)
        , m_column(column)
    {
    }

    void message(const QString &text) { m_result.steps.append({CellStep::Kind::Message, text}); }
    void write(const QString &text)
    {
        m_result.steps.append({CellStep::Kind::Write, text});
        m_result.cells[size_t(m_column)] = text;
    }
    const QString &cell() const { return m_result.cells[size_t(m_column)]; }
    double value(int column) const { return Val(m_result.cells[size_t(column)]); }

    // Evaluates the cell's text; a fault is reported and leaves it empty.
    void evaluateCell()
    {
        const EvalOutcome out = evaluate(cell());
        if (!out.ok())
            message(out.message);
        write(out.text);
    }

private:
    CellEditResult &m_result;
    int m_column;
};

const QString tooBig = QStringLiteral("Too Big!");
const QString tooSmall = QStringLiteral("Too Small");
const QString wholeTiles = QStringLiteral("Whole tiles, or half tiles only.");

void sizeOrCount(const CellEdit &edit, CellEditResult &result, Steps &s)
{
    const int c = edit.column;
    s.evaluateCell();
    if (c == 3) {
        const double v = s.value(3);
        // 2.5 passes, while 2.25 is reported and cut to 2. 0.25 is cut to 0 and then fails the
        // lower bound below.
        if (v != std::floor(v) && !s.cell().endsWith(QLatin1String(".5"))) {
            s.message(wholeTiles);
            s.write(Str(std::floor(v)));
        }
    }
    // The grid's own width (tileX x cols) or height (tileY x rows).
    const bool across = c == 0 || c == 2;
    const double extent = s.value(across ? 0 : 1) * s.value(across ? 2 : 3);
    // 200 tiles of 84 pixels make 16800, which is over a limit of 16000, so the old text comes
    // back.
    if (extent > double(edit.maxsize)) {
        s.write(edit.textWhenOpened);
        s.message(tooBig);
        result.accepted = false;
        return;
    }
    const double bound = c == 3 ? 0.5 : 1.0;
    if (s.value(c) < bound) {
        if (c == 0) {
            s.write(QStringLiteral("1"));
            s.message(tooSmall);
        } else {
            s.message(tooSmall);
            s.write(QStringLiteral("1"));
        }
        result.accepted = false;
        return;
    }
    // The LED type fits no other tile size; the same size written another
    // way (4*21 where 84 stood) still fits it.
    result.dropType = (c == 0 || c == 1) && s.value(c) != Val(edit.textWhenOpened);
}

void offset(const CellEdit &edit, Steps &s)
{
    // With a tile of 84 and a count of 10, "2t" gives 168 and "1g" gives 840.
    const int c = edit.column;
    const double tile = s.value(c == 4 ? 0 : 1);
    const double count = s.value(c == 4 ? 2 : 3);
    const QString last = s.cell().right(1);
    auto product = [](double v) { return std::isfinite(v) ? Str(v) : QStringLiteral("0"); };
    if (sameText(last, QStringLiteral("t")))
        s.write(product(Val(s.cell()) * tile));
    else if (sameText(last, QStringLiteral("g")))
        s.write(product(Val(s.cell()) * tile * count));
    else
        s.evaluateCell();
    // A faulty or empty expression leaves the cell empty, and an offset must not stay so.
    if (s.cell().isEmpty())
        s.write(QStringLiteral("0"));
}

} // namespace

CellEditResult cellEditRules(const CellEdit &edit)
{
    CellEditResult result;
    result.cells = edit.cells;
    Steps s(result, edit.column);
    if (edit.column >= 0 && edit.column <= 3)
        sizeOrCount(edit, result, s);
    else if (edit.column == 4 || edit.column == 5)
        offset(edit, s);
    return result;
}

} // namespace tessaly

namespace tessaly {

namespace {
qint64 trunc64(double v)
{
    // Converting a double outside the range of qint64 is undefined, hence the clamp first; NaN
    // gives 0.
    constexpr double limit = 9007199254740992.0; // 2^53
    if (!std::isfinite(v))
        return v > 0 ? qint64(limit) : v < 0 ? -qint64(limit) : 0;
    return qint64(std::clamp(std::trunc(v), -limit, limit));
}
} // namespace

qint64 centredOffset(const QString &canvasSide, const QString &tile, const QString &count)
{
    const qint64 w = trunc64(Val(canvasSide));
    const qint64 g = trunc64(Val(count) * Val(tile));
    // A side of 1920 and a grid of 840 give 540; a side of 100 and a grid of 205 give -52.
    return (w - g) / 2;
}

} // namespace tessaly
