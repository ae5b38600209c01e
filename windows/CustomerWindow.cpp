#include "CustomerWindow.h"
#include "ui_CustomerWindow.h"

#include "ChannelDeal.h"
#include "CustomerStatements.h"
#include "DatabaseError.h"
#include "Dialogs.h"
#include "GridView.h"
#include "HandlerGuard.h"
#include "PhoneNumberFile.h"
#include "SqliteFiles.h"
#include "TableFields.h"
#include "WindowLook.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyle>
#include <optional>
#include <utility>

namespace {

const QString PromptCaption = QStringLiteral("提示");

// The birth a row without one shows: the date picker's zero date.
const QDateTime NoBirth(QDate(1899, 12, 30), QTime(0, 0));

QList<GridColumn> gridColumns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    return {{QStringLiteral("CustomerTel"), QStringLiteral("电话"), centred},
            {QStringLiteral("CustomerName"), QStringLiteral("姓名"), centred},
            {QStringLiteral("Sex"), QStringLiteral("性别"), centred},
            {QStringLiteral("birth"), QStringLiteral("生日"), centred, QStringLiteral("yyyy-MM-dd")},
            {QStringLiteral("GroupName"), QStringLiteral("分组"), centred},
            {QStringLiteral("company"), QStringLiteral("所在公司"), centred},
            {QStringLiteral("Addr"), QStringLiteral("通信地址"), centred},
            {QStringLiteral("demo"), QStringLiteral("说明"), centred}};
}

struct ButtonLook
{
    QPushButton *button;
    const char *themeIcon;
    QStyle::StandardPixmap fallback;
};

} // namespace

CustomerWindow::CustomerWindow(Connection &connection, Dialogs &dialogs, DatabaseType databaseType, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CustomerWindow>())
    , m_dialogs(dialogs)
    , m_databaseType(databaseType)
    , m_list(connection, this)
    , m_command(connection)
    , m_model(m_list, gridColumns())
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
    // The picture buttons: an icon beside their word. Send has its caption alone.
    const ButtonLook buttonLooks[] = {
        {ui->filterButton, "edit-find", QStyle::SP_FileDialogContentsView},
        {ui->newButton, "document-new", QStyle::SP_FileIcon},
        {ui->modifyButton, "document-edit", QStyle::SP_FileDialogDetailedView},
        {ui->deleteButton, "edit-delete", QStyle::SP_DialogDiscardButton},
        {ui->importButton, "list-add", QStyle::SP_FileDialogNewFolder},
        {ui->closeButton, "window-close", QStyle::SP_DialogCloseButton},
    };
    for (const ButtonLook &look : buttonLooks)
        look.button->setIcon(QIcon::fromTheme(QLatin1String(look.themeIcon), style()->standardIcon(look.fallback)));

    m_list.setObjectName(QStringLiteral("customerList"));
    m_list.setSql(CustomerStatements::list());
    m_list.setFields(TableFields::customer());
    // A filter is a statement the operator types: it may read, never write.
    m_list.setReadOnly(true);
    m_list.setRowLimit(MaxListedCustomers);
    bindView(m_model, ui->customerGrid);
    // Connected after the model's own handler: the grid follows a move even when the copy fails.
    // A failing copy never unwinds through the signal: it is carried to whatever moved the cursor.
    connect(&m_list, &Query::afterScroll, this, &CustomerWindow::copyRowToControls);
    connect(&m_model, &QueryTableModel::failed, this, [this](const QString &text) { m_dialogs.showError(this, text); });

    connectGuarded(m_dialogs, ui->newButton, &QPushButton::clicked, this, &CustomerWindow::addCustomer);
    connectGuarded(m_dialogs, ui->modifyButton, &QPushButton::clicked, this, &CustomerWindow::modifyCustomer);
    connectGuarded(m_dialogs, ui->deleteButton, &QPushButton::clicked, this, &CustomerWindow::deleteCustomer);
    connectGuarded(m_dialogs, ui->filterButton, &QPushButton::clicked, this, &CustomerWindow::applyFilter);
    connectGuarded(m_dialogs, ui->sendButton, &QPushButton::clicked, this, &CustomerWindow::queueMessages);
    connectGuarded(m_dialogs, ui->importButton, &QPushButton::clicked, this, &CustomerWindow::importNumbers);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::close);
}

CustomerWindow::~CustomerWindow() = default;

void CustomerWindow::setMaxListedCustomers(int rows)
{
    m_list.setRowLimit(rows);
}

void CustomerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    centreOnScreen(this);
    runGuarded(m_dialogs, this, [this] { prepareOnShow(); });
}

// Esc closes nothing, so a customer being typed is not lost to a stray key; 关闭 and the
// close box close the window. No button is a default one, so Enter presses none either.
void CustomerWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CustomerWindow::prepareOnShow()
{
    ui->dtpBirth->setDateTime(QDateTime::currentDateTime());
    m_loadedBirth.reset();
    refreshList();
}

// An empty statement is the full list. A list that opens empty copies nothing: the
// controls and the key keep what they hold.
void CustomerWindow::refreshList(const QString &statement)
{
    // Read whole by a query of its own first: a result too large to hold is refused and the
    // list keeps what it shows; any other failure empties the list.
    Query reading(m_list.connection());
    reading.setFields(m_list.fields());
    reading.setReadOnly(m_list.isReadOnly());
    reading.setRowLimit(m_list.rowLimit());
    reading.setSql(statement.isEmpty() ? CustomerStatements::list() : statement);
    try {
        reading.open();
        // The list holds its whole result: nothing stays pending on the gateway's connection.
        reading.fetchAll();
    } catch (const DatabaseError &error) {
        if (!error.isTooLarge())
            m_list.close();
        throw;
    }
    {
        const MovingList moving(*this);
        m_list.takeResult(reading);
    }
    throwCopyFailure();
}

CustomerWindow::MovingList::MovingList(CustomerWindow &window)
    : m_window(window)
    , m_wasMoving(std::exchange(window.m_movingList, true))
{
    if (!m_wasMoving)
        window.m_copyFailure.reset();
}

CustomerWindow::MovingList::~MovingList()
{
    m_window.m_movingList = m_wasMoving;
}

void CustomerWindow::throwCopyFailure()
{
    if (std::optional<DatabaseError> failure = std::exchange(m_copyFailure, std::nullopt))
        throw *failure;
}

// Runs at every move of the list's cursor. A copy that fails is shown at once when the
// operator moved the cursor in the grid, and otherwise left for the window's own move to
// throw (throwCopyFailure), never thrown through the signal.
void CustomerWindow::copyRowToControls()
{
    try {
        copyRow();
    } catch (const DatabaseError &error) {
        m_copyFailure = error;
    } catch (const std::exception &error) {
        m_copyFailure = DatabaseError(QString::fromUtf8(error.what()));
    }
    if (!m_walking)
        showCopiedRow();
    if (!m_movingList && m_copyFailure)
        m_dialogs.showError(this, std::exchange(m_copyFailure, std::nullopt)->text());
}

// The row's values in the order the controls take them; a value that does not read ends
// the copy there, with the values before it copied. While a walk runs, the controls are
// written once it stops.
void CustomerWindow::copyRow()
{
    // Names in lower case, as the list looks them up: a send reads them for every row.
    const auto text = [this](const QString &name) { return m_list.field(name).asString(); };
    m_currentTel = text(QStringLiteral("customertel"));
    m_copied.tel = m_currentTel;
    m_copied.name = text(QStringLiteral("customername"));
    m_copied.sex = sexPosition(text(QStringLiteral("sex")));
    m_copied.company = text(QStringLiteral("company"));
    const QDateTime birth = m_list.field(QStringLiteral("birth")).asDateTime();
    m_copied.birth = birth.isValid() ? birth : NoBirth;
    m_copied.group = groupPosition(text(QStringLiteral("groupname")));
    m_copied.addr = text(QStringLiteral("addr"));
    m_copied.demo = text(QStringLiteral("demo"));
}

void CustomerWindow::showCopiedRow()
{
    const CopiedRow row = std::exchange(m_copied, {});
    if (row.tel)
        ui->edtMobile->setText(*row.tel);
    if (row.name)
        ui->edtName->setText(*row.name);
    if (row.sex)
        ui->cbSex->setCurrentIndex(*row.sex);
    if (row.company)
        ui->edtCompany->setText(*row.company);
    if (row.birth) {
        ui->dtpBirth->setDateTime(*row.birth);
        // The picker cannot show every date (none before 1752-09-14): it shows its nearest.
        m_loadedBirth = LoadedBirth{row.birth->date(), ui->dtpBirth->date()};
    }
    if (row.group)
        ui->cbGroup->setCurrentIndex(*row.group);
    if (row.addr)
        ui->edtAddr->setText(*row.addr);
    if (row.demo)
        ui->edtDemo->setText(*row.demo);
}

// A birth the operator left as it was loaded is written as it was stored, also where the
// picker could not show it.
CustomerValues CustomerWindow::valuesOfControls() const
{
    QDate birth = ui->dtpBirth->date();
    if (m_loadedBirth && birth == m_loadedBirth->shown)
        birth = m_loadedBirth->stored;
    return {ui->edtMobile->text(), ui->edtName->text(), ui->cbSex->currentText(), ui->edtCompany->text(),
            birth, ui->cbGroup->currentIndex(), ui->edtAddr->text(), ui->edtDemo->text()};
}

bool CustomerWindow::mobileGiven()
{
    if (!ui->edtMobile->text().isEmpty())
        return true;
    m_dialogs.message(this, Dialogs::Icon::Information, PromptCaption, QStringLiteral("请输入客户电话"));
    return false;
}

// A refused new customer is reported here, and the full list comes back either way.
void CustomerWindow::addCustomer()
{
    if (!mobileGiven())
        return;
    std::optional<QString> failure;
    try {
        CustomerStatements::insertCustomer(m_command, valuesOfControls());
    } catch (const DatabaseError &error) {
        failure = error.isDuplicateKey() ? QStringLiteral("手机号码已存在") : error.text();
    }
    if (failure)
        m_dialogs.message(this, Dialogs::Icon::Critical, QStringLiteral("新增失败"), *failure);
    refreshList();
}

// The customer last scrolled to, found by the number it had then.
void CustomerWindow::modifyCustomer()
{
    if (!mobileGiven())
        return;
    CustomerStatements::updateCustomer(m_command, m_currentTel, valuesOfControls());
    refreshList();
}

void CustomerWindow::deleteCustomer()
{
    if (!m_dialogs.message(this, Dialogs::Icon::Information, PromptCaption, QStringLiteral("删除确认"),
                           Dialogs::Buttons::OkCancel))
        return;
    CustomerStatements::deleteCustomer(m_command, m_currentTel);
    refreshList();
}

void CustomerWindow::applyFilter()
{
    const QString filter = ui->edtFind->text();
    if (filter.isEmpty()) {
        m_dialogs.message(this, Dialogs::Icon::Information, PromptCaption, QStringLiteral("请输入查询条件"));
        return;
    }
    refreshList(filter);
}

// One message per listed customer, the channels dealt in turn; the list is not re-opened.
void CustomerWindow::queueMessages()
{
    const QList<Channel> channels = CustomerStatements::readEnabledChannels(m_command);
    const int customerCount = m_list.recordCount();
    // Nothing to queue: the cursor and the controls stay as they are.
    if (customerCount == 0)
        return;
    const ChannelDeal deal = dealChannels(channels, customerCount);
    // Without a channel the walk stops on the first customer.
    walkList(deal.channels);
    if (!deal.error.isEmpty())
        m_dialogs.showError(this, deal.error);
}

// Moves the list's cursor from its first row on, queueing one message per row through the
// channel dealt to it; each move copies its row as any move does, and a row whose copy
// fails ends the walk there. The grid does not follow the cursor and nothing is painted
// before the walk ends, however it ends, so the controls and the grid are brought up to
// date then: laying out the controls' texts and moving the grid's current row for every
// row would cost more than the row's insert (moving it scrolls the grid, which asks the
// display for the mouse position, a round trip, however little is painted).
void CustomerWindow::walkList(const QList<Channel> &dealt)
{
    m_walking = true;
    ui->customerGrid->setUpdatesEnabled(false);
    m_model.setFollowingCursor(false);
    const MovingList moving(*this);
    const auto stopWalking = qScopeGuard([this] {
        m_walking = false;
        m_model.setFollowingCursor(true);
        ui->customerGrid->setUpdatesEnabled(true);
        showCopiedRow();
    });
    m_list.first();
    throwCopyFailure();
    for (const Channel &channel : dealt) {
        CustomerStatements::queueMessage(m_command, m_databaseType, m_currentTel, channel);
        m_list.next();
        throwCopyFailure();
    }
}

void CustomerWindow::importNumbers()
{
    const std::optional<QString> fileName = m_dialogs.openFileName(this);
    if (!fileName)
        return;
    if (fileName->isEmpty()) {
        m_dialogs.message(this, Dialogs::Icon::Critical, QStringLiteral("出错了"), QStringLiteral("请选择文件名"));
        return;
    }
    // Reading it would close a descriptor of it, which drops the connection's locks on it.
    if (isFileOfAnOpenSqliteDatabase(*fileName)) {
        m_dialogs.showError(this, QStringLiteral("“%1”是本程序正在使用的数据库文件，不能作为号码文件导入。").arg(*fileName));
        return;
    }
    const PhoneNumberFile file = readPhoneNumberFile(*fileName);
    if (!file.error.isEmpty()) {
        m_dialogs.showError(this, file.error);
        return;
    }
    if (!file.holdsText)
        return;
    // A refused number is skipped; any other failure ends the import with the error box.
    for (const QString &number : customerNumbers(file.items))
        CustomerStatements::importNumber(m_command, m_databaseType, number);
    refreshList();
}
