#pragma once

#include "Dialect.h"

#include <QDialog>
#include <memory>

class Connection;
class Dialogs;

namespace Ui {
class CustomerWindow;
}

// The record window of the customers (table customer). The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
class CustomerWindow : public QDialog
{
    Q_OBJECT

public:
    CustomerWindow(Connection &connection, Dialogs &dialogs, DatabaseType databaseType, QWidget *parent = nullptr);
    ~CustomerWindow() override;

private:
    std::unique_ptr<Ui::CustomerWindow> ui;
    Connection &m_connection;
    Dialogs &m_dialogs;
    const DatabaseType m_databaseType;
};
