#pragma once

#include "FakeModemLibrary.h"
#include "TestDatabase.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// What every gateway test stands on: a program directory of its own (its name holds a
// blank) with its SMS.ini, scripted modems, and, once prepared, a fresh main database and
// a fresh external database of one engine.
class QTimer;

// The gateway's timer of that object name (Timer1, Timer2, Timer3); fails the run when
// there is none.
QTimer *gatewayTimer(const QObject &gateway, const QString &name);
// Runs one tick of the timer's slots now, as if its period had ended.
void fireTimer(QTimer *timer);

class TestProgram
{
public:
    using Engine = TestDatabase::Engine;

    TestProgram();

    QString programDirectory() const { return m_dir.path(); }
    // Writes SMS.ini: section [Option] with the given key=value lines.
    void writeSettings(const QStringList &lines);

    // Creates the databases and writes SMS.ini (AdoConn, OutConn, DatabaseType=2 and the
    // extra lines, which come first and so win over these).
    bool prepareDatabases(Engine engine, const QStringList &extraSettings = {});
    QString errorText() const { return m_error; }

    bool addChannel(int port, const QString &state, const QString &content = QStringLiteral("text"),
                    const QString &tel = QStringLiteral("10086"));
    // Queues a message as the program would; returns its ID (-1 on failure).
    qint64 queue(const QVariant &number, const QString &content, int sendCount = 0);

    FakeModemLibrary modems;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestDatabase> external;

protected:
    QString m_error;

private:
    QTemporaryDir m_dir;
};
