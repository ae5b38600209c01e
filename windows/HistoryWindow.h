#pragma once

#include <QDialog>
#include <memory>

class Connection;
class Dialogs;

namespace Ui {
class HistoryWindow;
}

// The record window of the sent and received messages (tables sendHis and Rece);
// it only reads. The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    HistoryWindow(Connection &connection, Dialogs &dialogs, QWidget *parent = nullptr);
    ~HistoryWindow() override;

private:
    std::unique_ptr<Ui::HistoryWindow> ui;
    Connection &m_connection;
    Dialogs &m_dialogs;
};
