#pragma once

class QWidget;

// The title bar of every window of the program: the system menu and the close box, no
// minimise or maximise box.
void useCloseBoxOnly(QWidget *window);
// Centres the window on the screen it is on.
void centreOnScreen(QWidget *window);
