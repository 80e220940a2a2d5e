#include "core/tessalyapp.h"

#include <QTimer>

int main(int argc, char *argv[])
{
    tessaly::TessalyApp app(argc, argv);
    QTimer::singleShot(0, &app, [&app] { app.Event_Opening(); });
    const int rc = app.exec();
    app.Event_Closing();
    return rc;
}
