#pragma once

#include "ChannelWindow.h"
#include "CustomerWindow.h"
#include "HistoryWindow.h"
#include "MainWindow.h"

class Dialogs;
class Gateway;

// The windows that program start creates, in this order: the main window, then one
// customer, history and channel window. Only the main window is ever shown: the toolbar
// opens fresh record windows, and these three stay hidden and open no query.
struct ProgramWindows
{
    ProgramWindows(Gateway &gateway, Dialogs &dialogs);

    MainWindow main;
    CustomerWindow customers;
    HistoryWindow history;
    ChannelWindow channels;
};
