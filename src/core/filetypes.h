#pragma once
// The file types the program reads and writes. Each type has the name that
// identifies it (also the name a handed-over document is dispatched by) and
// the filter text its open and save dialogs receive.

#include <QString>
#include <QStringList>

namespace tessaly {

struct FileType
{
    QString name;          // "GridValuesXML", "LED Type", "image/png" ...
    QStringList extensions; // without the dot: "ty3"
    QString mimeType;      // the MIME type the packaging registers

    // "GridValuesXML (*.ty3)": the filter for QFileDialog.
    QString filter() const;
    // True when path ends in one of the extensions (letter case ignored).
    bool matches(const QString &path) const;
    // path with the first extension added when it has none of them.
    QString withExtension(const QString &path) const;
};

namespace ImageFileTypeSet {
const FileType &Png();
}

namespace GridFileType {
const FileType &ty2(); // legacy comma-separated grid file
const FileType &ty3(); // XML grid list
const FileType &lts(); // LED type list
}

namespace ExtendScript {
const FileType &jsx();
const FileType &svg();
const FileType &xml();
}

// Every declared type, sets in the order ImageFileTypeSet, GridFileType, ExtendScript.
const QList<const FileType *> &allFileTypes();

// The name of the declared type a file matches by its extension, or an empty
// text when it matches none.
QString fileTypeName(const QString &path);

} // namespace tessaly
