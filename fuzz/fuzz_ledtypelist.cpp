// libFuzzer target for the LED type list reader (LEDType.lts files, imports
// and the downloaded list): any input must parse without a fault, and the
// rows it gives, written by the writer, must read back the same.

#include "core/ledtypefile.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const tessaly::LedTypeFileContent content = tessaly::parseLedTypeList(text);
    if (!content.ok())
        return 0;
    for (const tessaly::LedTypeRow &row : content.rows)
        (void)tessaly::ledTypeFromRow(row);

    QString error;
    const QByteArray written = tessaly::ledTypeListText(content.rows, QStringLiteral("2.220-1728"), &error);
    if (written.isEmpty()) {
        // Only a text XML cannot hold may stop the writer, and parsed XML holds none.
        std::fprintf(stderr, "writer refused parsed rows: %s\n", qPrintable(error));
        std::abort();
    }
    const tessaly::LedTypeFileContent back = tessaly::parseLedTypeList(written);
    if (!back.ok() || back.rows != content.rows) {
        std::fprintf(stderr, "rows did not survive writing and reading back\n");
        std::abort();
    }
    return 0;
}
