#pragma once

#include "Query.h"
#include "QueryTableModel.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class Connection;
class Dialogs;
class QKeyEvent;
class QShowEvent;

namespace HistoryStatements {
struct Statement;
enum class List;
enum class RangeReading;
}

namespace Ui {
class HistoryWindow;
}

// The record window of the sent and received messages (tables sendHis and Rece);
// it only reads. The main window opens a fresh instance,
// modally, at each click of its toolbar button; every query runs on the main connection,
// which the window never opens, closes or configures itself.
// Both lists read their rows in pages, so that a long history shows at once and the
// gateway's passes keep the connection between the window's events.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    HistoryWindow(Connection &connection, Dialogs &dialogs, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    // Where the date pickers take "today" from when the window is shown.
    void setClock(std::function<QDateTime()> clock);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void prepareOnShow();
    void refreshList();
    void filterList();
    void listReplies();
    HistoryStatements::RangeReading rangeReading(HistoryStatements::List list, const QDate &first, const QDate &last);
    qint64 countRows(const HistoryStatements::Statement &statement);
    void reopen(Query &query, const HistoryStatements::Statement &statement);
    void showListFailure(const QString &text);

    std::unique_ptr<Ui::HistoryWindow> ui;
    Dialogs &m_dialogs;
    Query m_sent;       // qryDisplay
    Query m_replies;    // qryDisplay2
    QueryTableModel m_sentModel;
    QueryTableModel m_replyModel;
    std::function<QDateTime()> m_clock;
};
