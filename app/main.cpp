#include "AppInfo.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "Gateway.h"
#include "InterfaceLanguage.h"
#include "ProgramWindows.h"
#include "SmsModemLibrary.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    cutMessagesAtNul();
    // The title names the program to the window system and captions the default error box.
    QApplication::setApplicationName(AppInfo::title);
    // Before any window: Qt's buttons and dialogs speak Chinese whatever the desktop does.
    useChineseInterface(app);

    QtDialogs dialogs;
    SmsModemLibrary modems;
    Gateway gateway(modems, QCoreApplication::applicationDirPath());
    ProgramWindows windows(gateway, dialogs);
    windows.main.show();
    return QApplication::exec();
}
