#pragma once

#include <QDialog>
#include <memory>

class Connection;
class Dialogs;

namespace Ui {
class ChannelWindow;
}

// The record window of the sending channels (table content). The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
class ChannelWindow : public QDialog
{
    Q_OBJECT

public:
    ChannelWindow(Connection &connection, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ChannelWindow() override;

private:
    std::unique_ptr<Ui::ChannelWindow> ui;
    Connection &m_connection;
    Dialogs &m_dialogs;
};
