/*
 * Title-bar flags and screen placement shared by the program's windows.
 */
#include "WindowLook.h"

#include <QScreen>
#include <QWidget>

void useCloseBoxOnly(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
}

void centreOnScreen(QWidget *window)
{
    // The available area's centre minus the window's own centre gives the top-left that centres
    // it; without a screen the window stays put.
    if (const QScreen *screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}
