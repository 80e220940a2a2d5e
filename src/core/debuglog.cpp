/*
 * Stamps, stores and announces log lines through one shared object. lineAdded goes out after the
 * list is trimmed, so a listener finds the new line at index 0 of a capped list.
 */
#include "core/debuglog.h"
#include "core/platform.h"

#include <QDateTime>
#include <QLocale>

namespace tessaly {

DebugLog &DebugLog::instance()
{
    static DebugLog log;
    return log;
}

QString DebugLog::formatLine(const QDateTime &when, const QString &text)
{
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat) + QStringLiteral(" : ") + text;
}

void DebugLog::log(const QString &text)
{
    if (!m_enabled)
        return;
    const QString line = formatLine(QDateTime::currentDateTime(), text);
    m_lines.prepend(line);
    while (m_lines.size() > MaxLines)
        m_lines.removeLast();
    emit lineAdded(line);
}

void DebugLog::clear()
{
    m_lines.clear();
    emit cleared();
}

// Only the closing bracket is added here, so label must bring the opening one.
QString DebugLog::timing(const QString &label, double milliseconds)
{
    return label + Format(milliseconds, QStringLiteral("#0.0")) + QStringLiteral("ms)");
}

void debugLog(const QString &text)
{
    DebugLog::instance().log(text);
}

void debugTiming(const QString &label, const QElapsedTimer &timer)
{
    // Tested here as well, so that no text is formatted only for log() to drop it.
    if (!DebugLog::enabled())
        return;
    debugLog(DebugLog::timing(label, timer.nsecsElapsed() / 1.0e6));
}

} // namespace tessaly
