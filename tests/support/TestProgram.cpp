/*
 * Sets up the shared ground of gateway tests: a temporary program directory with its SMS.ini, two
 * fresh databases of one engine, and direct row inserts into them. prepareDatabases() must run
 * before addChannel() or queue(), which use db. gatewayTimer() and fireTimer() let a test run a
 * timer's slots at once instead of waiting for its period.
 */
#include "TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTimer>

QTimer *gatewayTimer(const QObject &gateway, const QString &name)
{
    // findChild searches all descendants by object name; qFatal ends the whole run, so callers
    // never get null.
    auto *t = gateway.findChild<QTimer *>(name);
    if (!t)
        qFatal("no timer %s", qPrintable(name));
    return t;
}

void fireTimer(QTimer *timer)
{
    // timeout() is a private signal; the meta-object still emits it on request.
    if (!QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection))
        qFatal("cannot fire %s", qPrintable(timer->objectName()));
}

TestProgram::TestProgram()
    : m_dir(QDir::tempPath() + QStringLiteral("/kelmor program XXXXXX"))
{
}

void TestProgram::writeSettings(const QStringList &lines)
{
    QFile file(m_dir.filePath(QStringLiteral("SMS.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write SMS.ini");
    // Truncate makes each call replace the whole file; lines are joined with CR LF and written as
    // UTF-8.
    file.write(QStringLiteral("[Option]\r\n%1\r\n").arg(lines.join(QStringLiteral("\r\n"))).toUtf8());
}

bool TestProgram::prepareDatabases(Engine engine, const QStringList &extraSettings)
{
    db = std::make_unique<TestDatabase>(engine);
    external = std::make_unique<TestDatabase>(engine);
    // Both databases are checked before SMS.ini is written, so on failure no settings file is left
    // and errorText() holds the first failing database's text.
    for (const TestDatabase *d : {db.get(), external.get()}) {
        if (!d->isValid()) {
            m_error = d->errorText();
            return false;
        }
    }
    writeSettings(extraSettings
                  + QStringList{QStringLiteral("AdoConn=") + db->connectionString(),
                                QStringLiteral("OutConn=") + external->connectionString(),
                                QStringLiteral("DatabaseType=2")});
    return true;
}

bool TestProgram::addChannel(int port, const QString &state, const QString &content, const QString &tel)
{
    if (db->exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)"),
                 {content, port, state, tel}))
        return true;
    m_error = db->lastErrorText();
    qWarning("%s", qPrintable(m_error));
    return false;
}

qint64 TestProgram::queue(const QVariant &number, const QString &content, int sendCount)
{
    // SendMobile and SendTime are fixed, so only number, content and count vary between queued
    // rows.
    if (!db->exec(QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                 "values (?, ?, ?, '2014-02-24 09:00:00', ?)"),
                  {number, QStringLiteral("10086"), content, sendCount})) {
        qWarning("%s", qPrintable(db->lastErrorText()));
        return -1;
    }
    // The new ID is read back as the largest ID in send, which holds while nothing else inserts a
    // higher one.
    return db->scalar(QStringLiteral("select max(ID) from send")).toLongLong();
}
