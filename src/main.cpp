#include "commands/menucommands.h"
#include "core/tessalyapp.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace {
// Last resort for an exception that escapes outside the event loop's guard
// (another thread, a destructor): say what it was before the program ends.
[[noreturn]] void reportTermination()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    std::fprintf(stderr, "Tessaly ended on an unhandled exception: %s\n", type ? type->name() : "none");
    std::abort();
}
} // namespace

int main(int argc, char *argv[])
{
    std::set_terminate(reportTermination);
    tessaly::TessalyApp app(argc, argv);
    tessaly::MenuCommands::_ApplicationAddMenuHandlers();

    // Files named on the command line are documents handed over by the system.
    QStringList documents;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (!args.at(i).isEmpty())
            documents << QFileInfo(args.at(i)).absoluteFilePath();
    }

    // Opening runs inside the event loop, so an exception it raises reaches
    // the application's report like one from any other event handler.
    QTimer::singleShot(0, &app, [&app, documents] {
        app.Event_Opening();
        for (const QString &path : documents)
            app.Event_DocumentOpened(path);
    });

    int rc = 0;
    try {
        rc = app.exec();
        app.Event_Closing();
    } catch (...) {
        app.reportCurrentException(QStringLiteral("while the program was ending"));
        return 1;
    }
    return rc;
}
