#include "ChannelWindow.h"
#include "ui_ChannelWindow.h"

#include "ChannelRecord.h"
#include "Dialogs.h"
#include "GridView.h"
#include "HandlerGuard.h"
#include "TableFields.h"
#include "WindowLook.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>

namespace {

const QList<GridColumn> ChannelColumns = {
    {QStringLiteral("ID"), QStringLiteral("编号"), Qt::AlignCenter},
    {QStringLiteral("Port"), QStringLiteral("端口"), Qt::AlignLeft | Qt::AlignVCenter},
    {QStringLiteral("IsStop"), QStringLiteral("状态"), Qt::AlignCenter},
    {QStringLiteral("Tel"), QStringLiteral("发送号码"), Qt::AlignCenter},
    {QStringLiteral("Content"), QStringLiteral("发送内容"), Qt::AlignLeft | Qt::AlignVCenter},
};

const QString Prompt = QStringLiteral("提示");

} // namespace

ChannelWindow::ChannelWindow(Connection &connection, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ChannelWindow>())
    , m_connection(connection)
    , m_dialogs(dialogs)
    , m_list(connection)
    , m_command(connection)
    , m_model(m_list, ChannelColumns)
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
    // Closed until the window is shown: program start makes an instance that is never shown.
    m_list.setSql(ChannelRecord::listStatement());
    m_list.setFields(TableFields::content());
    setUpButtons();
    setUpGrid();
    connectHandlers();
}

ChannelWindow::~ChannelWindow() = default;

// A picture and a word: the word is the button's text, so the keyboard and a screen
// reader meet each button by name.
void ChannelWindow::setUpButtons()
{
    const struct
    {
        QPushButton *button;
        const char *themeIcon;
        QStyle::StandardPixmap fallback;
    } looks[] = {
        {ui->newButton, "document-new", QStyle::SP_FileDialogNewFolder},
        {ui->modifyButton, "document-edit", QStyle::SP_FileDialogDetailedView},
        {ui->deleteButton, "edit-delete", QStyle::SP_DialogDiscardButton},
        {ui->closeButton, "application-exit", QStyle::SP_DialogCloseButton},
    };
    for (const auto &look : looks)
        look.button->setIcon(QIcon::fromTheme(QLatin1String(look.themeIcon), style()->standardIcon(look.fallback)));
}

void ChannelWindow::setUpGrid()
{
    bindView(m_model, ui->channelGrid);
    QHeaderView *header = ui->channelGrid->horizontalHeader();
    // The message text is by far the widest column.
    header->setStretchLastSection(true);
    const int widths[] = {60, 60, 60, 120};
    for (int column = 0; column < 4; ++column)
        header->resizeSection(column, widths[column]);
}

void ChannelWindow::connectHandlers()
{
    connectGuarded(m_dialogs, &m_list, &Query::afterScroll, this, &ChannelWindow::loadCurrentRow);
    connect(&m_model, &QueryTableModel::failed, this, [this](const QString &text) { m_dialogs.showError(this, text); });
    connectGuarded(m_dialogs, ui->newButton, &QPushButton::clicked, this, &ChannelWindow::addChannel);
    connectGuarded(m_dialogs, ui->modifyButton, &QPushButton::clicked, this, &ChannelWindow::modifyChannel);
    connectGuarded(m_dialogs, ui->deleteButton, &QPushButton::clicked, this, &ChannelWindow::deleteChannel);
    connect(ui->closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->memContent, &QPlainTextEdit::textChanged, this, &ChannelWindow::updateLengthLabel);
}

void ChannelWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    centreOnScreen(this);
    // A list that cannot open leaves the window open with an empty grid.
    runGuarded(m_dialogs, this, [this] { refreshList(); });
}

// No button answers Enter or Esc. Esc would otherwise close the dialog and throw away a
// message being typed; the close box and 关闭 close it.
void ChannelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ChannelWindow::refreshList()
{
    m_list.close();
    m_list.setSql(ChannelRecord::listStatement());
    m_list.open();
    // The list holds its whole result: nothing stays pending on the gateway's connection.
    m_list.fetchAll();
}

// Runs after every move to another row; a list without rows loads nothing.
void ChannelWindow::loadCurrentRow()
{
    if (m_list.currentRow() < 0)
        return;
    m_currentId = QString::number(m_list.field(QStringLiteral("ID")).asLargeInt());
    setMessageText(m_list.field(QStringLiteral("Content")).asString());
    ui->cbPort->setCurrentIndex(ChannelRecord::portPosition(m_list.field(QStringLiteral("Port")).asLargeInt()));
    ui->cbState->setCurrentIndex(ChannelRecord::statePosition(m_list.field(QStringLiteral("IsStop")).asString()));
    ui->edtMobile->setText(m_list.field(QStringLiteral("Tel")).asString());
}

bool ChannelWindow::hasRequiredInput()
{
    if (messageText().isEmpty()) {
        m_dialogs.message(this, Dialogs::Icon::Information, Prompt, QStringLiteral("请输入发送内容"));
        return false;
    }
    if (ui->edtMobile->text().isEmpty()) {
        m_dialogs.message(this, Dialogs::Icon::Information, Prompt, QStringLiteral("请输入发送号码"));
        return false;
    }
    return true;
}

// Texts whole and untrimmed; no port chosen stores 0.
ChannelRecord::Values ChannelWindow::controlValues() const
{
    return {messageText(), ChannelRecord::storedPort(ui->cbPort->currentIndex()), ui->cbState->currentText(),
            ui->edtMobile->text()};
}

void ChannelWindow::addChannel()
{
    if (!hasRequiredInput())
        return;
    ChannelRecord::insertChannel(m_command, controlValues());
    refreshList();
}

void ChannelWindow::modifyChannel()
{
    if (!hasRequiredInput())
        return;
    ChannelRecord::updateChannel(m_command, controlValues(), m_currentId);
    refreshList();
}

void ChannelWindow::deleteChannel()
{
    if (!m_dialogs.message(this, Dialogs::Icon::Information, Prompt, QStringLiteral("删除确认"),
                           Dialogs::Buttons::OkCancel))
        return;
    ChannelRecord::deleteChannel(m_command, m_currentId);
    refreshList();
}

void ChannelWindow::updateLengthLabel()
{
    ui->lengthLabel->setText(ChannelRecord::lengthCaption(messageText()));
}

// The text as stored: lines separated by CR LF. The raw text keeps what the plain text
// would change (a no-break space, a line separator).
QString ChannelWindow::messageText() const
{
    return ChannelRecord::withCrLf(ui->memContent->document()->toRawText());
}

// Setting the text shown is no change, and leaves the length label alone.
void ChannelWindow::setMessageText(const QString &text)
{
    if (ChannelRecord::withCrLf(text) != messageText())
        ui->memContent->setPlainText(text);
}
