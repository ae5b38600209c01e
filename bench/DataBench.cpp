// Measures what the data layer costs against raw Qt SQL, on SQLite (WAL) and MariaDB:
//  - single-statement inserts per second through Query, with the connection held open by
//    an open list as the windows hold it, and through a raw prepared QSqlQuery;
//  - one open-and-close of the connection, which a statement run with no query open pays;
//  - the sender's filing of a tried row (a copy into sendHis and the removal from send in
//    one transaction) through QueueFiling, beside raw QSqlQuery statements prepared once;
//  - the first screen of a grid over a million-row SQLite table.
// MariaDB runs when KELMOR_TEST_MARIADB_* name a server (scripts/bench starts one).

#include "Connection.h"
#include "GatewayStatements.h"
#include "Query.h"
#include "QueueFiling.h"
#include "QueryTableModel.h"
#include "TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

const QString insertSql = QStringLiteral(
    "insert into Rece (ReceMobile, SendMobile, Content, SendTime) values (?, ?, ?, now())");

struct Options
{
    int inserts = 5000;
    int rounds = 5;
    int openCloses = 200;
    int gridRows = 1000000;
    double limit = 20.0;
    double filingLimit = 10.0;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

QVariantList rowValues(int i)
{
    return {QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0')), QStringLiteral("2014-02-03 04:05:06"),
            QStringLiteral("收到:%1 的短信 'quoted' text").arg(i)};
}

// Inserts per second through a raw prepared QSqlQuery.
double rawInserts(QSqlDatabase db, int count)
{
    QSqlQuery query(db);
    if (!query.prepare(insertSql))
        qFatal("raw prepare: %s", qPrintable(query.lastError().text()));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QVariantList values = rowValues(i);
        for (int v = 0; v < values.size(); ++v)
            query.bindValue(v, values.at(v));
        if (!query.exec())
            qFatal("raw insert: %s", qPrintable(query.lastError().text()));
    }
    return count * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

// Inserts per second through the layer, as a window runs them: close, set, execute.
double layerInserts(Connection &connection, int count)
{
    Query list(connection);
    list.setSql(QStringLiteral("select * from content"));
    list.open();
    Query command(connection);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        command.setSql(insertSql);
        for (const QVariant &value : rowValues(i))
            command.addParameter(value);
        command.execSql();
    }
    const double rate = count * 1000.0 / qMax<qint64>(1, timer.elapsed());
    list.close();
    return rate;
}

// Milliseconds for one open and close of the connection.
double openCloseMs(Connection &connection, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        connection.open();
        connection.close();
    }
    return double(timer.nsecsElapsed()) / 1e6 / count;
}

// Queues `count` rows with IDs from 1 (not timed).
void seedQueue(TestDatabase &db, int count)
{
    QSqlDatabase raw = db.raw();
    QSqlQuery clear(raw);
    if (!clear.exec(QStringLiteral("delete from send")) || !clear.exec(QStringLiteral("delete from sendHis")))
        qFatal("clear: %s", qPrintable(clear.lastError().text()));
    raw.transaction();
    QSqlQuery insert(raw);
    insert.prepare(QStringLiteral("insert into send (ID, ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                  "values (?, ?, '10086', ?, '2014-02-03 04:05:06', 0)"));
    for (int i = 1; i <= count; ++i) {
        const QVariantList values = rowValues(i);
        insert.bindValue(0, i);
        insert.bindValue(1, values.at(0));
        insert.bindValue(2, values.at(2));
        if (!insert.exec())
            qFatal("seed: %s", qPrintable(insert.lastError().text()));
    }
    raw.commit();
}

// Rows filed per second through raw statements prepared once.
double rawFiling(QSqlDatabase db, int count)
{
    QSqlQuery copy(db);
    QSqlQuery remove(db);
    if (!copy.prepare(GatewayStatements::copyToSent()) || !remove.prepare(GatewayStatements::deleteQueued()))
        qFatal("raw prepare: %s", qPrintable(db.lastError().text()));
    QElapsedTimer timer;
    timer.start();
    for (int id = 1; id <= count; ++id) {
        db.transaction();
        copy.bindValue(0, id);
        remove.bindValue(0, id);
        if (!copy.exec() || !remove.exec() || !db.commit())
            qFatal("raw filing: %s", qPrintable(db.lastError().text()));
    }
    return count * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

// Rows filed per second as a sender pass files them (its batch holds the connection open).
double layerFiling(Connection &connection, int count)
{
    QueueFiling filing(connection);
    QElapsedTimer timer;
    timer.start();
    for (int id = 1; id <= count; ++id)
        filing.file(qint64(id), true);
    return count * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

bool benchFiling(TestDatabase::Engine engine, const Options &options)
{
    TestDatabase db(engine);
    if (!db.isValid())
        return true;
    Connection connection;
    connection.setConnectionString(db.connectionString());
    // Both roads file on this one connection, with its settings, held open as the sender's
    // batch holds it through a pass.
    Query batch(connection);
    batch.setSql(QStringLiteral("select * from content"));
    batch.open();
    QList<double> raw, layer;
    for (int round = 0; round <= options.rounds; ++round) {   // round 0 warms both roads up
        seedQueue(db, options.inserts);
        const double rawRate = rawFiling(connection.database(), options.inserts);
        seedQueue(db, options.inserts);
        const double layerRate = layerFiling(connection, options.inserts);
        if (round > 0) {
            raw.append(rawRate);
            layer.append(layerRate);
        }
    }
    const double ratio = median(raw) / median(layer);
    const bool ok = (ratio - 1.0) * 100.0 <= options.filingLimit;
    std::printf("%-8s %12.0f %12.0f %9.2fx  %-4s\n", qPrintable(TestDatabase::engineName(engine)), median(raw),
                median(layer), ratio, ok ? "ok" : "OVER");
    return ok;
}

bool benchEngine(TestDatabase::Engine engine, const Options &options)
{
    TestDatabase db(engine);
    if (!db.isValid()) {
        std::printf("%-8s skipped: %s\n", qPrintable(TestDatabase::engineName(engine)), qPrintable(db.errorText()));
        return true;
    }
    Connection connection;
    connection.setConnectionString(db.connectionString());
    layerInserts(connection, options.inserts / 10);   // warm up both roads
    rawInserts(db.raw(), options.inserts / 10);
    QList<double> raw, layer;
    for (int round = 0; round < options.rounds; ++round) {   // interleaved against drift
        raw.append(rawInserts(db.raw(), options.inserts));
        layer.append(layerInserts(connection, options.inserts));
    }
    const double rawRate = median(raw);
    const double layerRate = median(layer);
    const double overhead = (rawRate / layerRate - 1.0) * 100.0;
    const double openClose = openCloseMs(connection, options.openCloses);
    const bool ok = overhead <= options.limit;
    std::printf("%-8s %12.0f %12.0f %9.1f %%  %-4s %14.3f\n", qPrintable(TestDatabase::engineName(engine)), rawRate,
                layerRate, overhead, ok ? "ok" : "OVER", openClose);
    return ok;
}

void benchGrid(int rows)
{
    TestDatabase db(TestDatabase::Engine::SQLite);
    if (!db.isValid() || !db.raw().transaction())
        qFatal("grid database: %s", qPrintable(db.errorText()));
    QSqlQuery insert(db.raw());
    insert.prepare(QStringLiteral("insert into sendHis values (?, ?, ?, ?, ?, 0)"));
    for (int i = 1; i <= rows; ++i) {
        const QVariantList values = rowValues(i);
        insert.bindValue(0, i);
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v + 1, values.at(v));
        insert.bindValue(4, QStringLiteral("2014-02-03 04:05:06"));
        if (!insert.exec())
            qFatal("grid insert: %s", qPrintable(insert.lastError().text()));
    }
    db.raw().commit();

    Connection connection;
    connection.setConnectionString(db.connectionString());
    connection.open();   // the grid's open, not the connection's, is measured
    Query list(connection);
    QueryTableModel model(list, {{QStringLiteral("ID"), QStringLiteral("编号")},
                                 {QStringLiteral("ReceMobile"), QStringLiteral("接收号码")},
                                 {QStringLiteral("SendTime"), QStringLiteral("发送时间")},
                                 {QStringLiteral("Content"), QStringLiteral("短信内容")}});
    QElapsedTimer timer;
    timer.start();
    list.setSql(QStringLiteral("select * from sendHis"));
    list.open();
    for (int row = 0; row < 40; ++row) {   // what a screen of the grid reads
        for (int column = 0; column < model.columnCount(); ++column)
            model.data(model.index(row, column));
    }
    std::printf("\nGrid over %d SQLite rows: first screen in %.1f ms (%d rows fetched)\n", rows,
                double(timer.nsecsElapsed()) / 1e6, model.rowCount());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelmor data layer benchmark"));
    parser.addHelpOption();
    const QCommandLineOption inserts(QStringLiteral("inserts"), QStringLiteral("Inserts per round."), QStringLiteral("n"), QStringLiteral("5000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds per road."), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption gridRows(QStringLiteral("grid-rows"), QStringLiteral("Rows of the grid table (0: none)."), QStringLiteral("n"), QStringLiteral("1000000"));
    parser.addOptions({inserts, rounds, gridRows});
    parser.process(app);
    Options options;
    options.inserts = qMax(10, parser.value(inserts).toInt());
    options.rounds = qMax(1, parser.value(rounds).toInt());
    options.gridRows = qMax(0, parser.value(gridRows).toInt());

    std::printf("Single-statement inserts per second (median of %d rounds of %d), overhead limit %.0f %%\n",
                options.rounds, options.inserts, options.limit);
    std::printf("%-8s %12s %12s %11s  %-4s %14s\n", "engine", "raw QSqlQuery", "Query", "overhead", "", "open+close ms");
    bool ok = true;
    for (TestDatabase::Engine engine : {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB})
        ok = benchEngine(engine, options) && ok;
    std::printf("\nRows filed per second by the sender (copy and delete in one transaction), limit %.2fx\n",
                1.0 + options.filingLimit / 100.0);
    std::printf("%-8s %12s %12s %10s\n", "engine", "raw QSqlQuery", "QueueFiling", "raw/layer");
    for (TestDatabase::Engine engine : {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB})
        ok = benchFiling(engine, options) && ok;
    if (options.gridRows > 0)
        benchGrid(options.gridRows);
    return ok ? 0 : 1;
}
