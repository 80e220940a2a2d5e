#pragma once
// The debug log: timestamped lines, newest first, at most 1500 kept.
// Lines are recorded only while debug mode is on (Alt held at start-up), so
// callers that build costly texts should check DebugLog::enabled() first.

#include <QObject>
#include <QStringList>
#include <QElapsedTimer>

namespace tessaly {

class DebugLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 1500;

    static DebugLog &instance();

    static bool enabled() { return instance().m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Records "<short date> <long time> : <text>" on top when enabled.
    void log(const QString &text);

    // Newest line first.
    const QStringList &lines() const { return m_lines; }
    void clear();

    // "<label><elapsed ms formatted #0.0>ms)", e.g. "BuildGrid in (12.3ms)".
    static QString timing(const QString &label, double milliseconds);

    // The line format, exposed for tests: short date, blank, long time, " : ", text.
    static QString formatLine(const QDateTime &when, const QString &text);

signals:
    void lineAdded(const QString &line);
    void cleared();

private:
    DebugLog() = default;
    bool m_enabled = false;
    QStringList m_lines;
};

// Convenience: DebugLog::instance().log(text).
void debugLog(const QString &text);

// Logs "<label><ms>ms)" for a timer when debug mode is on.
void debugTiming(const QString &label, const QElapsedTimer &timer);

} // namespace tessaly
