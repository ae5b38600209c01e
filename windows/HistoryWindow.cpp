#include "HistoryWindow.h"
#include "ui_HistoryWindow.h"

#include "WindowLook.h"

HistoryWindow::HistoryWindow(Connection &connection, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::HistoryWindow>())
    , m_connection(connection)
    , m_dialogs(dialogs)
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
}

HistoryWindow::~HistoryWindow() = default;
