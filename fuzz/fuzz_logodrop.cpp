// The logo drop well's PNG reader: any bytes must end in a picture within the
// limits or a refusal, never a crash or an unbounded allocation.
#include "prefs/logodrop.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_logodrop";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    const tessaly::LogoPicture logo =
        tessaly::readLogoPng(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (logo.ok()) {
        if (logo.picture.width() > tessaly::kMaxLogoSide || logo.picture.height() > tessaly::kMaxLogoSide)
            __builtin_trap();
        const QImage preview = tessaly::gProportionalScale(logo.picture, 164, 164);
        if (preview.isNull() || preview.width() > 164 || preview.height() > 164)
            __builtin_trap();
    }
    return 0;
}
