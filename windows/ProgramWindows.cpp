/*
 * Builds the four start windows; the three record windows share the gateway's main connection and
 * dialogs.
 */
#include "ProgramWindows.h"

#include "Gateway.h"

ProgramWindows::ProgramWindows(Gateway &gateway, Dialogs &dialogs)
    : main(gateway, dialogs)
    , customers(gateway.mainConnection(), dialogs, gateway.settings().databaseType)
    , history(gateway.mainConnection(), dialogs)
    , channels(gateway.mainConnection(), dialogs)
{
}
