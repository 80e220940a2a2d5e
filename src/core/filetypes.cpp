/*
 * Defines the file types as function-local statics, built on first use and constant from then on,
 * so the references handed out and the pointers in allFileTypes() stay valid while the program
 * runs. A file is recognised by its extension alone, not by its content.
 */
#include "core/filetypes.h"

#include <QFileInfo>

namespace tessaly {

// Several extensions share one pair of brackets, parted by blanks: "a" and "b" give "(*.a *.b)"
// after the name.
QString FileType::filter() const
{
    QStringList globs;
    for (const QString &ext : extensions)
        globs << QStringLiteral("*.") + ext;
    return name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool FileType::matches(const QString &path) const
{
    // suffix() is the text after the last dot, so "grid.ty3.xml" counts as xml and not as ty3.
    const QString suffix = QFileInfo(path).suffix();
    for (const QString &ext : extensions) {
        if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The extension is appended and replaces nothing: for ty3, "grid.xml" becomes "grid.xml.ty3",
// while "GRID.TY3" stays as it is. An empty path stays empty, so a cancelled file dialog does not
// turn into a file named ".ty3".
QString FileType::withExtension(const QString &path) const
{
    if (path.isEmpty() || matches(path) || extensions.isEmpty())
        return path;
    return path + QLatin1Char('.') + extensions.first();
}

namespace ImageFileTypeSet {
const FileType &Png()
{
    static const FileType t{QStringLiteral("image/png"), {QStringLiteral("png")}, QStringLiteral("image/png")};
    return t;
}
} // namespace ImageFileTypeSet

namespace GridFileType {
const FileType &ty2()
{
    static const FileType t{QStringLiteral("GridValues"), {QStringLiteral("ty2")},
                            QStringLiteral("application/x-tessaly-grid")};
    return t;
}
const FileType &ty3()
{
    static const FileType t{QStringLiteral("GridValuesXML"), {QStringLiteral("ty3")},
                            QStringLiteral("application/x-tessaly-gridlist")};
    return t;
}
const FileType &lts()
{
    static const FileType t{QStringLiteral("LED Type"), {QStringLiteral("lts")},
                            QStringLiteral("application/x-tessaly-ledtypes")};
    return t;
}
} // namespace GridFileType

namespace ExtendScript {
const FileType &jsx()
{
    static const FileType t{QStringLiteral("ExtendScript"), {QStringLiteral("jsx")},
                            QStringLiteral("application/javascript")};
    return t;
}
const FileType &svg()
{
    static const FileType t{QStringLiteral("Scalable Vector Graphics"), {QStringLiteral("svg")},
                            QStringLiteral("image/svg+xml")};
    return t;
}
const FileType &xml()
{
    static const FileType t{QStringLiteral("XML text"), {QStringLiteral("xml")},
                            QStringLiteral("application/xml")};
    return t;
}
} // namespace ExtendScript

// A new type must be entered here for fileTypeName to find it. The first match wins, but no two
// types share an extension now.
const QList<const FileType *> &allFileTypes()
{
    static const QList<const FileType *> all = {
        &ImageFileTypeSet::Png(), &GridFileType::ty2(), &GridFileType::ty3(), &GridFileType::lts(),
        &ExtendScript::jsx(),     &ExtendScript::svg(), &ExtendScript::xml(),
    };
    return all;
}

QString fileTypeName(const QString &path)
{
    for (const FileType *t : allFileTypes()) {
        if (t->matches(path))
            return t->name;
    }
    return QString();
}

} // namespace tessaly
