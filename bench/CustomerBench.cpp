// Measures the customer window's bulk actions against a raw insert loop, on SQLite (WAL)
// and MariaDB, each beside the other in the same run and on the same connection:
//  - Send for a list of 10,000 customers: one press of the button, from reading the
//    channels to the last queued row, the list walked row by row and the grid and the
//    controls brought up to date at the end; raw: one prepared QSqlQuery insert into send
//    per customer, each its own transaction, as the window's are (within 1.2x). The same
//    loop in one transaction is printed beside it for context only: the window must run
//    one statement per row;
//  - Import of a file of 100,000 numbers, one per line: one press of the button, from
//    reading the file to the list re-opened; raw: one prepared insert into customer each
//    (within 1.5x);
//  - the same import again, every number stored already, so each insert is refused;
//    raw: the same loop of refused inserts (within 1.3x).
// The window runs shown: on the display when there is one, otherwise offscreen (QT_QPA_PLATFORM decides first);
// on an X server (xvfb-run) the grid's moves cost what they cost on a real display.
// Each figure is the median of the rounds.
// MariaDB runs when KELMOR_TEST_MARIADB_* name a server (scripts/bench starts one).

#include "Connection.h"
#include "CustomerWindow.h"
#include "FakeDialogs.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double SendLimit = 1.2;
constexpr double ImportLimit = 1.5;
constexpr double RefusedImportLimit = 1.3;

struct Options
{
    int customers = 10000;
    int numbers = 100000;
    int rounds = 3;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

QString number(int i)
{
    return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
}

void rawExec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

enum class RawRun { EachItsOwn, OneTransaction, Refused };

// Seconds for `count` runs of one prepared statement, the values of run i from `values`:
// each in a transaction of its own, all in one, or each refused by the database.
double rawLoop(QSqlDatabase db, const QString &sql, int count, const std::function<QVariantList(int)> &values,
               RawRun run = RawRun::EachItsOwn)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        qFatal("raw prepare: %s", qPrintable(query.lastError().text()));
    QElapsedTimer timer;
    timer.start();
    if (run == RawRun::OneTransaction && !db.transaction())
        qFatal("raw transaction: %s", qPrintable(db.lastError().text()));
    for (int i = 0; i < count; ++i) {
        const QVariantList row = values(i);
        for (int v = 0; v < row.size(); ++v)
            query.bindValue(v, row.at(v));
        if (query.exec() == (run == RawRun::Refused))
            qFatal("raw insert %s: %s", run == RawRun::Refused ? "not refused" : "failed",
                   qPrintable(query.lastError().text()));
    }
    if (run == RawRun::OneTransaction && !db.commit())
        qFatal("raw commit: %s", qPrintable(db.lastError().text()));
    return double(timer.nsecsElapsed()) / 1e9;
}

// Seconds for one click of the window's button; no box may show.
double pressTimed(CustomerWindow &window, FakeDialogs &dialogs, const char *button)
{
    auto *b = window.findChild<QPushButton *>(QLatin1String(button));
    // The window painted, as the operator sees it before the press.
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // As the operator's click does, which also takes the focus from the edit boxes.
    QTest::mouseClick(b, Qt::LeftButton);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!dialogs.shown.isEmpty())
        qFatal("the window showed \"%s\"", qPrintable(dialogs.shown.first().text));
    return seconds;
}

std::unique_ptr<CustomerWindow> shownWindow(Connection &connection, FakeDialogs &dialogs)
{
    auto window = std::make_unique<CustomerWindow>(connection, dialogs, DatabaseType::LimitClause);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the customer window was not exposed");
    return window;
}

bool report(const char *what, TestDatabase::Engine engine, int rows, const QList<double> &raw, const QList<double> &window,
            double limit)
{
    const double ratio = median(window) / median(raw);
    const bool ok = ratio <= limit;
    std::printf("%-8s %-14s %8d %10.2f %10.2f %9.2fx  %s (limit %.1fx)\n", qPrintable(TestDatabase::engineName(engine)),
                what, rows, median(raw), median(window), ratio, ok ? "ok" : "OVER", limit);
    return ok;
}

// A raw figure for context, against no limit.
void reportContext(const char *what, TestDatabase::Engine engine, int rows, const QList<double> &raw,
                   const QList<double> &window)
{
    std::printf("%-8s %-14s %8d %10.2f %10.2f %9.2fx  (context)\n", qPrintable(TestDatabase::engineName(engine)), what,
                rows, median(raw), median(window), median(window) / median(raw));
}

bool benchSend(TestDatabase &db, Connection &connection, const Options &options)
{
    QSqlDatabase raw = db.raw();
    rawExec(raw, QStringLiteral("delete from customer"));
    raw.transaction();
    for (int i = 0; i < options.customers; ++i) {
        // Every column holds a value, different from one customer to the next, as the controls show them.
        if (!db.exec(QStringLiteral("insert into customer (CustomerTel, CustomerName, Sex, company, birth, GroupName, "
                                    "Addr, demo) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {number(i), QStringLiteral("客户%1").arg(i), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                      QStringLiteral("公司%1").arg(i % 97), QDate(1960, 1, 1).addDays(i).toString(Qt::ISODate),
                      QString::number(i % 11), QStringLiteral("北京市海淀区%1号").arg(i),
                      QStringLiteral("备注 %1").arg(i)}))
            qFatal("seed: %s", qPrintable(db.lastErrorText()));
    }
    raw.commit();
    for (const char *channel : {"A", "B", "C"}) {
        db.exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, 1, '启用', ?)"),
                {QStringLiteral("您好，%1 频道的短信").arg(QLatin1String(channel)), QStringLiteral("1380000000")});
    }

    FakeDialogs dialogs;
    const auto window = shownWindow(connection, dialogs);
    const QString insert = QStringLiteral("insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) "
                                          "values (?, ?, ?, now(), 0)");
    const auto values = [](int i) {
        return QVariantList{number(i), QStringLiteral("1380000000"), QStringLiteral("您好，A 频道的短信")};
    };
    QList<double> rawTimes, oneTransactionTimes, windowTimes;
    for (int round = 0; round <= options.rounds; ++round) {   // round 0 warms every road up
        rawExec(connection.database(), QStringLiteral("delete from send"));
        const double r = rawLoop(connection.database(), insert, options.customers, values);
        rawExec(connection.database(), QStringLiteral("delete from send"));
        const double t = rawLoop(connection.database(), insert, options.customers, values, RawRun::OneTransaction);
        rawExec(connection.database(), QStringLiteral("delete from send"));
        const double w = pressTimed(*window, dialogs, "sendButton");
        if (db.count(QStringLiteral("send")) != options.customers)
            qFatal("the send queued %d rows", db.count(QStringLiteral("send")));
        if (round > 0) {
            rawTimes.append(r);
            oneTransactionTimes.append(t);
            windowTimes.append(w);
        }
    }
    const bool ok = report("send", db.engine(), options.customers, rawTimes, windowTimes, SendLimit);
    reportContext("send/1 trans.", db.engine(), options.customers, oneTransactionTimes, windowTimes);
    return ok;
}

bool benchImport(TestDatabase &db, Connection &connection, const Options &options)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbers.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (int i = 0; i < options.numbers; ++i)
        file.write(number(i).toLatin1() + "\r\n");
    file.close();

    const QString insert = QStringLiteral("insert into customer (CustomerTel, birth, GroupName) values (?, now(), '0')");
    const auto values = [](int i) { return QVariantList{number(i)}; };
    QList<double> rawTimes, windowTimes, rawRefusedTimes, windowRefusedTimes;
    for (int round = 0; round <= options.rounds; ++round) {
        rawExec(db.raw(), QStringLiteral("delete from customer"));
        FakeDialogs dialogs;
        {
            // The window's list holds the connection open, as it does for the window's import.
            const auto window = shownWindow(connection, dialogs);
            const double r = rawLoop(connection.database(), insert, options.numbers, values);
            if (round > 0)
                rawTimes.append(r);
        }
        rawExec(db.raw(), QStringLiteral("delete from customer"));
        const auto window = shownWindow(connection, dialogs);
        dialogs.setNextFileName(path);
        const double w = pressTimed(*window, dialogs, "importButton");
        if (db.count(QStringLiteral("customer")) != options.numbers)
            qFatal("the import added %d rows", db.count(QStringLiteral("customer")));

        // Again: every number is stored already.
        const double rr = rawLoop(connection.database(), insert, options.numbers, values, RawRun::Refused);
        dialogs.setNextFileName(path);
        const double wr = pressTimed(*window, dialogs, "importButton");
        if (db.count(QStringLiteral("customer")) != options.numbers)
            qFatal("the second import left %d rows", db.count(QStringLiteral("customer")));
        if (round > 0) {
            windowTimes.append(w);
            rawRefusedTimes.append(rr);
            windowRefusedTimes.append(wr);
        }
    }
    const bool ok = report("import", db.engine(), options.numbers, rawTimes, windowTimes, ImportLimit);
    return report("import refused", db.engine(), options.numbers, rawRefusedTimes, windowRefusedTimes,
                  RefusedImportLimit)
           && ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display, offscreen; with one (xvfb-run), the display's own platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelmor customer window benchmark"));
    parser.addHelpOption();
    const QCommandLineOption customers(QStringLiteral("customers"), QStringLiteral("Listed customers for Send."),
                                       QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption numbers(QStringLiteral("numbers"), QStringLiteral("Numbers in the import file."),
                                     QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds per road."), QStringLiteral("n"),
                                    QStringLiteral("3"));
    parser.addOptions({customers, numbers, rounds});
    parser.process(app);
    Options options;
    options.customers = qMax(1, parser.value(customers).toInt());
    options.numbers = qMax(1, parser.value(numbers).toInt());
    options.rounds = qMax(1, parser.value(rounds).toInt());

    std::printf("Customer window against a raw insert loop, seconds (median of %d rounds), platform %s\n",
                options.rounds, qPrintable(QGuiApplication::platformName()));
    std::printf("%-8s %-14s %8s %10s %10s %10s\n", "engine", "action", "rows", "raw", "window", "window/raw");
    bool ok = true;
    for (TestDatabase::Engine engine : {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB}) {
        TestDatabase db(engine);
        if (!db.isValid()) {
            std::printf("%-8s skipped: %s\n", qPrintable(TestDatabase::engineName(engine)), qPrintable(db.errorText()));
            continue;
        }
        Connection connection;
        connection.setConnectionString(db.connectionString());
        ok = benchSend(db, connection, options) && ok;
        ok = benchImport(db, connection, options) && ok;
    }
    return ok ? 0 : 1;
}
