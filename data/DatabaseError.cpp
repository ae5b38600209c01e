#include "DatabaseError.h"

#include <QSqlError>
#include <QtGlobal>
#include <QStringDecoder>

DatabaseError::DatabaseError(const QString &text, Cause cause)
    : std::runtime_error(text.toStdString())
    , m_text(text)
    , m_cause(cause)
{
}

namespace {

// Some ODBC drivers give a diagnostic's length wrongly: after the NUL comes whatever the
// buffer held.
QString upToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Qt's MariaDB driver reads the server's messages as Latin-1; the server sends them in UTF-8.
QString serverText(const QSqlError &error, const QString &text)
{
    if (!error.driverText().startsWith(QLatin1String("QMYSQL")))
        return text;
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text.toLatin1());
    return utf8.hasError() ? text : decoded;
}

// SQLite reports a refusal of Qt's own (two statements) as "not an error".
bool saysNothing(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("not an error"), Qt::CaseInsensitive) == 0;
}

QtMessageHandler previousMessageHandler = nullptr;

void writeUpToNul(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousMessageHandler)
        previousMessageHandler(type, context, upToNul(message));
}

} // namespace

void cutMessagesAtNul()
{
    if (!previousMessageHandler)
        previousMessageHandler = qInstallMessageHandler(writeUpToNul);
}

QString sqlErrorText(const QSqlError &error)
{
    const QString database = serverText(error, upToNul(error.databaseText()));
    const QString driver = upToNul(error.driverText());
    return saysNothing(database) && !driver.trimmed().isEmpty() ? driver : database;
}
