// The arithmetic evaluator on any text: it must not crash, and every value it
// gives must be finite and read back by Val.
#include "core/platform.h"
#include "gridlist/evaluator.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const tessaly::EvalOutcome out = tessaly::evaluate(text);
    if (out.ok()) {
        if (!std::isfinite(out.value) || out.text.isEmpty())
            std::abort();
        const double back = tessaly::Val(out.text);
        if (!(std::fabs(back - out.value) <= std::fabs(out.value) * 1e-6 + 1e-7))
            std::abort();
    } else if (!out.text.isEmpty() || out.message.isEmpty()) {
        std::abort();
    }
    return 0;
}
