#include "ChannelWindow.h"
#include "ui_ChannelWindow.h"

#include "WindowLook.h"

ChannelWindow::ChannelWindow(Connection &connection, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ChannelWindow>())
    , m_connection(connection)
    , m_dialogs(dialogs)
{
    ui->setupUi(this);
    useCloseBoxOnly(this);
}

ChannelWindow::~ChannelWindow() = default;
