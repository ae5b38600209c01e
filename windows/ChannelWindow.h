#pragma once

#include "ChannelRecord.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QDialog>
#include <QString>
#include <memory>

class Connection;
class Dialogs;

namespace Ui {
class ChannelWindow;
}

// The record window of the sending channels (table content). The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
//
// The list is re-opened at every showing and after every change that ran, which makes
// its first row current; each move in the list loads the row into the controls.
class ChannelWindow : public QDialog
{
    Q_OBJECT

public:
    ChannelWindow(Connection &connection, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ChannelWindow() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUpButtons();
    void setUpGrid();
    void connectHandlers();

    void refreshList();
    void loadCurrentRow();
    void addChannel();
    void modifyChannel();
    void deleteChannel();
    void updateLengthLabel();

    bool hasRequiredInput();
    ChannelRecord::Values controlValues() const;
    QString messageText() const;
    void setMessageText(const QString &text);

    std::unique_ptr<Ui::ChannelWindow> ui;
    Connection &m_connection;
    Dialogs &m_dialogs;
    Query m_list;
    Query m_command;
    QueryTableModel m_model;   // after the list: it goes first
    QString m_currentId;       // the key of the row last loaded, as decimal digits
};
