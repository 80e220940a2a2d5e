/*
 * Holds the table of preference fields and converts between a stored value and what its control
 * shows. Reading goes through prefFieldText or prefFieldChecked. Typed text goes through
 * checkPrefText or prefValueFromText, and both lean on prefNumberFromText for integers, so a
 * number is read the same way when shown, checked and converted.
 */
#include "prefs/prefsfields.h"

#include "core/platform.h"
#include "core/prefs.h"

#include <array>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

// The first name in a row must equal the object name of the window's control, because the window
// finds the control by it. Only the logo index gives a sixth value, so a stored index outside its
// range shows as 1, while other numbers go to the nearest end.
const std::array<PrefField, 14> Fields = {{
    {"logoIndex", "Logo Index", "icon", PrefKind::Integer, kIconRange, 1},
    {"AEframerate", "AE framerate", "AEframerate", PrefKind::Integer, kFrameRateRange},
    {"AEduration", "AE duration", "AEduration", PrefKind::Integer, kDurationRange},
    {"AErandom", "AE Random Colour BG", "AErandom", PrefKind::Boolean, std::nullopt},
    {"FullCursor", "Full Cursors", "fullcursor", PrefKind::Boolean, std::nullopt},
    {"BRCursor", "Bottom right cursor", "brCursor", PrefKind::Boolean, std::nullopt},
    {"logoCenPref", "Logo Centre", "logoCenPref", PrefKind::Boolean, std::nullopt},
    {"gridStats", "Disable Statistics warning", "gridStats", PrefKind::Boolean, std::nullopt},
    {"omitWeight", "Omit Weight from Stats", "omitWeight", PrefKind::Boolean, std::nullopt},
    {"halfTilePos", "Half tile rows bottom", "halfTilePos", PrefKind::Boolean, std::nullopt},
    {"halfTileCol", "Half tile colums right", "halfTileCol", PrefKind::Boolean, std::nullopt},
    {"CustomColour", "Custom colour palette", "CustomColour", PrefKind::Text, std::nullopt},
    {"maskOffset", "Mask Offset", "maskOffset", PrefKind::Integer, kMaskOffsetRange},
    {"rasterSize", "Raster Edge Size", "defRasterSize", PrefKind::Integer, kRasterSizeRange},
}};

} // namespace

std::span<const PrefField> prefsFields()
{
    return Fields;
}

const PrefField *prefsFieldByControl(const QString &control)
{
    for (const PrefField &f : Fields) {
        if (control == QLatin1String(f.control))
            return &f;
    }
    return nullptr;
}

const PrefField *prefsFieldByKey(const QString &key)
{
    for (const PrefField &f : Fields) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

QString prefFieldText(const PrefField &field, const QVariant &stored)
{
    const QString text = Prefs::toText(stored);
    if (field.kind != PrefKind::Integer || !field.range)
        return text;
    const qint64 value = prefNumberFromText(text);
    // A number within the range keeps its stored spelling; only one outside it is written anew.
    if (field.range->contains(value))
        return text;
    return QString::number(field.outsideReadsAs ? *field.outsideReadsAs : field.range->clamp(value));
}

bool prefFieldChecked(const QVariant &stored)
{
    return Prefs::toBool(stored);
}

qint64 prefNumberFromText(const QString &text)
{
    // Truncation goes toward zero on both sides, so "-5.7" gives -5.
    const double v = std::trunc(Val(text));
    if (std::isnan(v))
        return 0;
    // Beyond the 64-bit range the value stays at its limit.
    constexpr double limit = 9.2e18;
    // The limit lies just under 2^63 (about 9.223e18), so a value that passes both tests fits the
    // final cast, which C++ leaves undefined for a double out of range.
    if (v >= limit)
        return std::numeric_limits<qint64>::max();
    if (v <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

PrefCheck checkPrefText(const PrefField &field, const QString &text)
{
    PrefCheck out;
    if (field.kind != PrefKind::Integer)
        return out;
    // The number is filled in even when the check then fails, so callers must look at ok first.
    out.value = prefNumberFromText(text);
    if (field.range && !field.range->contains(out.value)) {
        out.ok = false;
        out.message = QStringLiteral("%1 must be from %2 to %3. \"%4\" was not stored.")
                          .arg(QString::fromUtf8(field.caption))
                          .arg(field.range->min)
                          .arg(field.range->max)
                          .arg(text);
    }
    return out;
}

QVariant prefValueFromText(const PrefField &field, const QString &text)
{
    switch (field.kind) {
    case PrefKind::Integer:
        // No range is applied here; checkPrefText does that.
        return QVariant::fromValue<qint64>(prefNumberFromText(text));
    case PrefKind::Boolean:
        return Prefs::toBool(text);
    case PrefKind::Text:
        break;
    }
    return text;
}

} // namespace tessaly
