#pragma once

#include "Dialect.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QDialog>
#include <memory>

class Connection;
class Dialogs;
struct CustomerValues;

namespace Ui {
class CustomerWindow;
}

// The record window of the customers (table customer). The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
//
// The list shows the customers of the default statement or of a filter the operator types
// (run held to reading); every move of its cursor copies the row into the controls and keeps
// its number as the key of Modify and Delete. Send queues one message per listed customer,
// dealt over the enabled channels; Import adds customers from a file of phone numbers.
class CustomerWindow : public QDialog
{
    Q_OBJECT

public:
    CustomerWindow(Connection &connection, Dialogs &dialogs, DatabaseType databaseType, QWidget *parent = nullptr);
    ~CustomerWindow() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepareOnShow();
    void refreshList(const QString &statement = {});
    void copyRowToControls();
    CustomerValues valuesOfControls() const;
    bool mobileGiven();

    void addCustomer();
    void modifyCustomer();
    void deleteCustomer();
    void applyFilter();
    void queueMessages();
    void importNumbers();

    std::unique_ptr<Ui::CustomerWindow> ui;
    Dialogs &m_dialogs;
    const DatabaseType m_databaseType;
    Query m_list;
    Query m_command;
    QueryTableModel m_model;
    QString m_currentTel;
    bool m_shown = false;
};
