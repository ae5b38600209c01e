#include "AppInfo.h"
#include "Dialogs.h"
#include "SmsModemLibrary.h"
#include "TfrmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title names the program to the window system and captions the default error box.
    QApplication::setApplicationName(AppInfo::title);

    QtDialogs dialogs;
    SmsModemLibrary modems;
    // The one main window: it owns the connections, the timers and the log.
    TfrmMain frmMain(dialogs, modems, QCoreApplication::applicationDirPath());
    frmMain.show();
    return QApplication::exec();
}
