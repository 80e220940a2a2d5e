#pragma once
// The fourteen preferences the preferences window shows, in the order the
// window reads and writes them, with each one's kind, caption and range, and
// the rules for turning a stored value into a field's text and back.

#include "core/prefranges.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <span>

namespace tessaly {

class Prefs;

enum class PrefKind { Integer, Boolean, Text };

struct PrefField
{
    const char *control; // the window's control
    const char *caption; // the label beside it
    const char *key;     // the preference key
    PrefKind kind;
    std::optional<PrefRange> range; // integers only
    // What a stored number outside the range shows as, where the program does
    // not hold such a number to the range but reads it as another value (the
    // logo index: any index outside it draws logo 1). None: the nearest end.
    std::optional<int> outsideReadsAs = std::nullopt;
};

// In reading and writing order: icon, AEframerate, AEduration, AErandom,
// fullcursor, brCursor, logoCenPref, gridStats, omitWeight, halfTilePos,
// halfTileCol, CustomColour, maskOffset, defRasterSize.
std::span<const PrefField> prefsFields();
// The field of a control or key name; nullptr when there is none.
const PrefField *prefsFieldByControl(const QString &control);
const PrefField *prefsFieldByKey(const QString &key);

// What a field's text shows for a stored value: an integer's decimal digits,
// a text as it is, nothing for a missing or empty value. A number field shows
// a stored number outside its range as the program uses it (a hand-edited
// file): held to the range, or the value it reads as (outsideReadsAs).
QString prefFieldText(const PrefField &field, const QVariant &stored);
// Whether a check box shows ticked for a stored value.
bool prefFieldChecked(const QVariant &stored);

// A number field's text read as the window stores it: the leading number
// (Val), truncated toward zero ("5.7" gives 5, letters give 0).
qint64 prefNumberFromText(const QString &text);

// The outcome of checking a number field's text against its range.
struct PrefCheck
{
    bool ok = true;
    qint64 value = 0;
    QString message; // why it was refused, for the user
};
// Checks a field's text; text fields without a range always pass.
PrefCheck checkPrefText(const PrefField &field, const QString &text);

// The value the window stores for a field: an integer, a Boolean or the text.
QVariant prefValueFromText(const PrefField &field, const QString &text);

} // namespace tessaly
