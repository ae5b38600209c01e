#include "GatewayHarness.h"

#include <QTimer>

bool GatewayHarness::prepare(Engine engine, const QStringList &extraSettings)
{
    db = std::make_unique<TestDatabase>(engine);
    external = std::make_unique<TestDatabase>(engine);
    for (const TestDatabase *d : {db.get(), external.get()}) {
        if (!d->isValid()) {
            m_error = d->errorText();
            return false;
        }
    }
    fixture.writeSettings(extraSettings
                          + QStringList{QStringLiteral("AdoConn=") + db->connectionString(),
                                        QStringLiteral("OutConn=") + external->connectionString(),
                                        QStringLiteral("DatabaseType=2")});
    return true;
}

bool GatewayHarness::start()
{
    show();
    return fixture.click(QStringLiteral("ToolButton1"));
}

bool GatewayHarness::startClean(Engine engine, const QStringList &extraSettings)
{
    if (!prepare(engine, extraSettings))
        return false;
    if (!start()) {
        m_error = QStringLiteral("Start could not be pressed");
        return false;
    }
    fixture.dialogs.clear();
    modems.clearLog();
    return true;
}

bool GatewayHarness::addChannel(int port, const QString &state, const QString &content, const QString &tel)
{
    if (db->exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)"),
                 {content, port, state, tel}))
        return true;
    m_error = db->lastErrorText();
    qWarning("%s", qPrintable(m_error));
    return false;
}

qint64 GatewayHarness::queue(const QVariant &number, const QString &content, int sendCount)
{
    if (!db->exec(QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                 "values (?, ?, ?, '2014-02-24 09:00:00', ?)"),
                  {number, QStringLiteral("10086"), content, sendCount})) {
        qWarning("%s", qPrintable(db->lastErrorText()));
        return -1;
    }
    return db->scalar(QStringLiteral("select max(ID) from send")).toLongLong();
}

bool GatewayHarness::timerOn(const char *name) const
{
    return fixture.timer(QLatin1String(name))->isActive();
}
