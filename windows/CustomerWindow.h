#pragma once

#include "ChannelDeal.h"
#include "DatabaseError.h"
#include "Dialect.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QDateTime>
#include <QDialog>
#include <memory>
#include <optional>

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

    // The list holds its whole result: a larger one (or one above Query::MaxHeldBytes) is
    // refused with an error box, and the list keeps what it showed.
    static constexpr int MaxListedCustomers = 500000;
    void setMaxListedCustomers(int rows);   // for tests

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepareOnShow();
    void refreshList(const QString &statement = {});
    void copyRowToControls();
    void copyRow();
    void throwCopyFailure();
    void showCopiedRow();
    CustomerValues valuesOfControls() const;
    bool mobileGiven();

    void addCustomer();
    void modifyCustomer();
    void deleteCustomer();
    void applyFilter();
    void queueMessages();
    void walkList(const QList<Channel> &dealt);
    void importNumbers();

    std::unique_ptr<Ui::CustomerWindow> ui;
    Dialogs &m_dialogs;
    const DatabaseType m_databaseType;
    Query m_list;
    Query m_command;
    QueryTableModel m_model;
    QString m_currentTel;
    // The values copied from the list and not yet written into the controls.
    struct CopiedRow
    {
        std::optional<QString> tel, name;
        std::optional<int> sex;
        std::optional<QString> company;
        std::optional<QDateTime> birth;
        std::optional<int> group;
        std::optional<QString> addr, demo;
    };
    CopiedRow m_copied;
    // The birth of the row last shown, as stored and as the date picker shows it.
    struct LoadedBirth
    {
        QDate stored;
        QDate shown;
    };
    std::optional<LoadedBirth> m_loadedBirth;
    // A failed copy of a row, kept for the window's own move of the cursor to throw.
    std::optional<DatabaseError> m_copyFailure;
    // While the window itself moves the list's cursor (re-opening it, the send's walk).
    class MovingList
    {
    public:
        explicit MovingList(CustomerWindow &window);
        ~MovingList();
        MovingList(const MovingList &) = delete;
        MovingList &operator=(const MovingList &) = delete;

    private:
        CustomerWindow &m_window;
        bool m_wasMoving;
    };
    bool m_movingList = false;
    bool m_walking = false;
    bool m_shown = false;
};
