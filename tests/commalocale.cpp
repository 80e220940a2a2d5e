// Linked into every test that CTest runs a second time under a comma-decimal
// locale (tessaly_add_test ... COMMA_LOCALE). That run names its locale in
// TESSALY_TEST_LOCALE. The application object's start-up, the same one the
// program gets, must have switched the C library to that locale: a run that
// stayed in "C" because the locale is missing would test nothing, so it fails
// here before the first test function.
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void requireTheRunsLocale()
{
    const QByteArray wanted = qgetenv("TESSALY_TEST_LOCALE");
    if (wanted.isEmpty())
        return;
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    const char *point = std::localeconv()->decimal_point;
    if (numeric && wanted == numeric && std::strcmp(point, ",") == 0)
        return;
    std::fprintf(stderr,
                 "FAIL! : this run needs the locale %s with a decimal comma, but the process runs in \"%s\" "
                 "(decimal point \"%s\"). Is the locale built in LOCPATH=%s?\n",
                 wanted.constData(), numeric ? numeric : "?", point, qgetenv("LOCPATH").constData());
    std::exit(1);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(requireTheRunsLocale)
