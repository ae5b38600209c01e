#include "HistoryWindow.h"
#include "ui_HistoryWindow.h"

#include "Connection.h"
#include "GridView.h"
#include "HandlerGuard.h"
#include "HistoryStatements.h"
#include "TableFields.h"
#include "WindowLook.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTableView>

namespace {

QList<GridColumn> sentColumns()
{
    return {{QStringLiteral("ID"), QStringLiteral("编号"), Qt::AlignCenter},
            {QStringLiteral("ReceMobile"), QStringLiteral("接收号码"), Qt::AlignCenter},
            {QStringLiteral("SendMobile"), QStringLiteral("发送号码"), Qt::AlignCenter},
            {QStringLiteral("SendTime"), QStringLiteral("发送时间"), Qt::AlignCenter},
            {QStringLiteral("Content"), QStringLiteral("短信内容"), Qt::AlignCenter}};
}

// In Rece, ReceMobile is the number a reply came from and SendMobile the modem's time text.
QList<GridColumn> replyColumns()
{
    return {{QStringLiteral("ID"), QStringLiteral("编号"), Qt::AlignCenter},
            {QStringLiteral("ReceMobile"), QStringLiteral("回复号码"), Qt::AlignCenter},
            {QStringLiteral("SendMobile"), QStringLiteral("回复时间"), Qt::AlignCenter},
            {QStringLiteral("SendTime"), QStringLiteral("接收时间"), Qt::AlignCenter},
            {QStringLiteral("Content"), QStringLiteral("短信内容"), Qt::AlignCenter}};
}

// A funnel, for desktops whose icon theme has no filter icon.
QIcon funnelIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(3, 5);
    funnel.lineTo(29, 5);
    funnel.lineTo(19, 17);
    funnel.lineTo(19, 28);
    funnel.lineTo(13, 24);
    funnel.lineTo(13, 17);
    funnel.closeSubpath();
    painter.setPen(QPen(QColor(40, 70, 120), 2));
    painter.setBrush(QColor(90, 140, 210));
    painter.drawPath(funnel);
    return QIcon(pixmap);
}

// Room for a number and a date-time; the text takes the rest.
void setColumnWidths(QTableView *grid)
{
    const int widths[] = {90, 130, 160, 150};
    for (int column = 0; column < 4; ++column)
        grid->setColumnWidth(column, widths[column]);
}

// Rows a list reads at least per page: about a few screens of a grid.
constexpr int RowsPerPage = QueryTableModel::FetchBatch;

// The statement's text and its named values, set on `query`.
void setStatement(Query &query, const HistoryStatements::Statement &statement)
{
    query.setSql(statement.sql);
    for (const auto &[name, value] : statement.parameters)
        query.setParameter(name, value);
}

} // namespace

HistoryWindow::HistoryWindow(Connection &connection, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HistoryWindow>())
    , m_dialogs(dialogs)
    , m_sent(connection, this)
    , m_replies(connection, this)
    , m_sentModel(m_sent, sentColumns())
    , m_replyModel(m_replies, replyColumns())
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
    ui->filterButton->setIcon(QIcon::fromTheme(QStringLiteral("view-filter"), funnelIcon()));
    m_sent.setObjectName(QStringLiteral("qryDisplay"));
    m_replies.setObjectName(QStringLiteral("qryDisplay2"));
    m_sent.setFields(TableFields::sendHis());
    m_replies.setFields(TableFields::rece());
    bindView(m_sentModel, ui->sentGrid);
    bindView(m_replyModel, ui->replyGrid);
    setColumnWidths(ui->sentGrid);
    setColumnWidths(ui->replyGrid);

    connectGuarded(m_dialogs, ui->filterButton, &QPushButton::clicked, this, &HistoryWindow::filterList);
    // A click on a cell only: moving with the keyboard leaves the replies as they are.
    connectGuarded(m_dialogs, ui->sentGrid, &QAbstractItemView::clicked, this, &HistoryWindow::listReplies);
    // A page that fails while the operator scrolls is reported once the view is done asking.
    for (QueryTableModel *model : {&m_sentModel, &m_replyModel})
        connect(model, &QueryTableModel::failed, this, &HistoryWindow::showListFailure, Qt::QueuedConnection);
}

HistoryWindow::~HistoryWindow() = default;

// No button answers Enter or Esc. Esc would otherwise close the window and lose the filter
// being typed; the close box closes it.
void HistoryWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HistoryWindow::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreOnScreen(this);
    runGuarded(m_dialogs, this, [this] { prepareOnShow(); });
}

// Only the day of the pickers counts; the sent list fails alone, the window opens all the same.
void HistoryWindow::prepareOnShow()
{
    const QDateTime now = m_clock();
    ui->dtpStart->setDateTime(now);
    ui->dtpEnd->setDateTime(now);
    refreshList();
}

void HistoryWindow::refreshList()
{
    reopen(m_sent, HistoryStatements::sentList());
}

void HistoryWindow::filterList()
{
    using namespace HistoryStatements;
    const List list = listOfKind(ui->cbType->currentIndex());
    const QDate first = ui->dtpStart->date();
    const QDate last = ui->dtpEnd->date();
    Query &query = list == List::Sent ? m_sent : m_replies;
    query.close();
    reopen(query, filter(list, first, last, ui->edtMobile->text(), rangeReading(list, first, last)));
}

// SQLite cannot tell how many rows a range holds, so it would sort a range of a year for
// every page: it is asked first, through the SendTime index.
HistoryStatements::RangeReading HistoryWindow::rangeReading(HistoryStatements::List list, const QDate &first,
                                                            const QDate &last)
{
    using namespace HistoryStatements;
    if (m_sent.connection().engine() != ConnectionString::Engine::SQLite)
        return RangeReading::SortRange;
    const qint64 inRange = countRows(rowsInRange(list, first, last));
    const qint64 outside = needsRowsOutside(inRange) ? countRows(rowsOutsideRange(list, first, last, inRange)) : 0;
    return readingFor(inRange, outside);
}

qint64 HistoryWindow::countRows(const HistoryStatements::Statement &statement)
{
    Query count(m_sent.connection());
    setStatement(count, statement);
    count.open();
    return count.valueAt(0, 0).toLongLong();
}

void HistoryWindow::listReplies()
{
    // No row to take a number from; a count would read the whole list just to say so.
    if (m_sent.fetchedRowCount() == 0)
        return;
    reopen(m_replies, HistoryStatements::replies(m_sent.field(QStringLiteral("ReceMobile")).asString()));
}

// A list that fails to open stays closed, its grid empty; the failure travels to the guard.
void HistoryWindow::reopen(Query &query, const HistoryStatements::Statement &statement)
{
    query.close();
    setStatement(query, statement);
    query.setFetchInPages(RowsPerPage, statement.descendingKey);
    query.open();
}

void HistoryWindow::showListFailure(const QString &text)
{
    m_dialogs.showError(this, text);
}
