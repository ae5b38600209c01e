#include "CustomerWindow.h"
#include "ui_CustomerWindow.h"

#include "WindowLook.h"

CustomerWindow::CustomerWindow(Connection &connection, Dialogs &dialogs, DatabaseType databaseType, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CustomerWindow>())
    , m_connection(connection)
    , m_dialogs(dialogs)
    , m_databaseType(databaseType)
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
}

CustomerWindow::~CustomerWindow() = default;
