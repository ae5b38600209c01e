#pragma once

#include "Dialogs.h"

#include <QObject>
#include <QString>
#include <exception>
#include <new>
#include <utility>

// Runs one event handler. An exception that escapes it must never reach Qt's event
// loop: it is shown once in the default error box and the program goes on.
// Memory that ran out is reported without allocating inside the catch block, where a
// second std::bad_alloc would end the program; by the box the handler's memory is free.
template <typename Handler>
void runGuarded(Dialogs &dialogs, QWidget *owner, Handler &&handler)
{
    QString text;
    bool outOfMemory = false;
    try {
        std::forward<Handler>(handler)();
        return;
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    if (outOfMemory)
        text = QStringLiteral("内存不足，操作未能完成。");
    // Shown outside the catch block: the box runs a nested event loop.
    dialogs.showError(owner, text);
}

// Wires `signal` of `sender` to the handler `handler` of `window`, run guarded: the
// default error box, owned by the window, shows what escapes it. The signal's arguments
// are not passed on.
template <typename Sender, typename Signal, typename Window>
QMetaObject::Connection connectGuarded(Dialogs &dialogs, Sender *sender, Signal signal, Window *window,
                                       void (Window::*handler)())
{
    return QObject::connect(sender, signal, window, [&dialogs, window, handler] {
        runGuarded(dialogs, window, [window, handler] { (window->*handler)(); });
    });
}
