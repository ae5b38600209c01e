// The history window over a long history, on SQLite and MariaDB, shown on an X server as the
// operator sees it (scripts/bench starts Xvfb when there is no display). With N rows in
// sendHis (1,000,000 by default) and a tenth as many in Rece, spread over one year, it measures
//  - the time from constructing the window, as the toolbar does, to the first screen of
//    its sent list painted (the connection's open included);
//  - the time of a one-day filter, of a one-day filter by number, and of a filter over
//    the whole year, each to its first screen painted;
//  - the time of the replies to a clicked sent row;
//  - the peak resident memory of the process by then;
//  - the year-wide list scrolled to its end, Ctrl+End pressed until it is complete: the
//    whole time and the longest press (from the key to the grid painted), beside one raw
//    Qt SQL statement reading the same rows into memory, in the same run;
//  - the list of every sent row (the table's order) of a fresh window scrolled to its end
//    the same way, and the peak memory after it.
// The rows are seeded first; each engine is then measured in a fresh process of its own,
// so that seeding counts in no figure. Targets: first screen and one-day filter within
// 0.5 s, peak memory to then under 150 MB; the year-wide list to its end within 1.5 times
// the raw statement, no press over 1 s.

#include "Connection.h"
#include "FakeDialogs.h"
#include "HistoryWindow.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double ScreenLimitMs = 500.0;
constexpr double MemoryLimitMb = 150.0;
constexpr double ScrollLimit = 1.5;     // times the raw statement
constexpr double PressLimitMs = 1000.0;

// Seeds sendHis with `rows` rows, one every 31 seconds from the start of 2023, and Rece
// with a tenth as many, ten times as far apart, each in one statement on the server side.
bool seed(TestDatabase &db, int rows)
{
    if (db.engine() == TestDatabase::Engine::SQLite) {
        const QString numbers = QStringLiteral("with recursive seq(n) as (select 1 union all select n + 1 from seq where n < %1) ");
        const QString number = QStringLiteral("'138' || substr('0000000' || (n % 100000), -8)");
        return db.raw().transaction()
            && db.exec(numbers.arg(rows) + QStringLiteral(
                   "insert into sendHis select n, %1, '10086', 'text ' || n, "
                   "datetime('2023-01-01 00:00:00', '+' || (n * 31) || ' seconds'), 1 from seq").arg(number))
            && db.exec(numbers.arg(rows / 10) + QStringLiteral(
                   "insert into Rece (ReceMobile, SendMobile, Content, SendTime) select %1, '23/01/01,00:00:00+32', "
                   "'reply ' || n, datetime('2023-01-01 00:00:00', '+' || (n * 310) || ' seconds') from seq").arg(number))
            && db.raw().commit();
    }
    const QString number = QStringLiteral("concat('138', lpad(seq % 100000, 8, '0'))");
    return db.exec(QStringLiteral("insert into sendHis select seq, %1, '10086', concat('text ', seq), "
                                  "'2023-01-01 00:00:00' + interval (seq * 31) second, 1 from seq_1_to_%2")
                       .arg(number).arg(rows))
        && db.exec(QStringLiteral("insert into Rece (ReceMobile, SendMobile, Content, SendTime) select %1, "
                                  "'23/01/01,00:00:00+32', concat('reply ', seq), "
                                  "'2023-01-01 00:00:00' + interval (seq * 310) second from seq_1_to_%2")
                       .arg(number).arg(rows / 10))
        // The server's statistics, as a database in use has them.
        && db.exec(QStringLiteral("analyze table sendHis, Rece"));
}

double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Waits until the grid has painted itself holding rows (or holding none, when none are
// expected); the milliseconds since `timer` started.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QTableView *grid)
        : m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
    }

    double waitForScreen(const QElapsedTimer &timer, bool withRows = true)
    {
        m_painted = false;
        m_withRows = withRows;
        m_grid->viewport()->update();
        if (!QTest::qWaitFor([this] { return m_painted; }, 60000))
            qFatal("the grid never painted (%d rows)", m_grid->model()->rowCount());
        return double(timer.nsecsElapsed()) / 1e6;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (!m_withRows || m_grid->model()->rowCount() > 0))
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *m_grid;
    bool m_painted = false;
    bool m_withRows = true;
};

struct Figures
{
    double firstScreen = 0;
    double oneDay = 0;
    double oneDayNumber = 0;
    double wholeYear = 0;
    double replies = 0;
    double memory = 0;
    double yearToEnd = 0;
    double yearLongestPress = 0;
    int yearPresses = 0;
    int yearRows = 0;
    double rawYear = 0;
    int rawRows = 0;
    double fullToEnd = 0;
    double fullLongestPress = 0;
    int fullRows = 0;
    double memoryAtEnd = 0;
};

double filter(HistoryWindow &window, PaintWatch &watch, QDate first, QDate last, const QString &number)
{
    window.findChild<QLineEdit *>(QStringLiteral("edtMobile"))->setText(number);
    window.findChild<QComboBox *>(QStringLiteral("cbType"))->setCurrentIndex(0);
    window.findChild<QDateEdit *>(QStringLiteral("dtpStart"))->setDate(first);
    window.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(last);
    QElapsedTimer timer;
    timer.start();
    window.findChild<QPushButton *>(QStringLiteral("filterButton"))->click();
    return watch.waitForScreen(timer);
}

struct Scroll
{
    double total = 0;     // ms
    double longest = 0;   // ms
    int presses = 0;
};

// Presses Ctrl+End in the grid until its list is complete, each press timed from the key
// to the grid painted.
Scroll scrollToEnd(QTableView *grid, PaintWatch &watch)
{
    Scroll scroll;
    QAbstractItemModel *model = grid->model();
    grid->setFocus();
    int idle = 0;
    while (model->canFetchMore({})) {
        const int before = model->rowCount();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        const double press = watch.waitForScreen(timer);
        scroll.total += press;
        scroll.longest = std::max(scroll.longest, press);
        ++scroll.presses;
        idle = model->rowCount() == before ? idle + 1 : 0;
        if (idle > 3)
            qFatal("Ctrl+End fetches no more rows (%d listed)", model->rowCount());
    }
    return scroll;
}

// One statement reading the rows of the year-wide filter into memory, as plain Qt SQL.
double rawYearRead(const QString &connectionString, int &rows)
{
    Connection raw;
    raw.setConnectionString(connectionString);
    raw.setStatementTimeout(600);
    raw.open();
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(raw.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select * from sendHis where SendTime between ? and ? order by ID desc")))
        qFatal("raw statement: %s", qPrintable(query.lastError().text()));
    query.addBindValue(QStringLiteral("2023-01-01 00:00:00"));
    query.addBindValue(QStringLiteral("2023-12-31 23:59:59"));
    if (!query.exec())
        qFatal("raw statement: %s", qPrintable(query.lastError().text()));
    QList<QList<QVariant>> held;
    const int columns = query.record().count();
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        held.append(std::move(row));
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    rows = int(held.size());
    return ms;
}

void failOnErrorBox(const FakeDialogs &dialogs)
{
    if (!dialogs.shown.isEmpty())
        qFatal("an error box: %s", qPrintable(dialogs.shown.first().text));
}

// In the fresh process: the window over the seeded database.
int measure(const QString &connectionString, int rows)
{
    const QDate middleDay = QDate(2023, 1, 1).addDays(qint64(rows) * 31 / 2 / 86400);
    Connection connection;
    connection.setConnectionString(connectionString);
    FakeDialogs dialogs;
    Figures f;
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<HistoryWindow>(connection, dialogs);
    window->setWindowModality(Qt::ApplicationModal);
    window->resize(1000, 700);
    auto *sent = window->findChild<QTableView *>(QStringLiteral("sentGrid"));
    PaintWatch sentWatch(sent);
    window->show();
    failOnErrorBox(dialogs);
    f.firstScreen = sentWatch.waitForScreen(timer);

    f.oneDay = filter(*window, sentWatch, middleDay, middleDay, {});
    f.oneDayNumber = filter(*window, sentWatch, middleDay, middleDay, QStringLiteral("13800"));
    f.wholeYear = filter(*window, sentWatch, QDate(2023, 1, 1), QDate(2023, 12, 31), {});

    auto *replies = window->findChild<QTableView *>(QStringLiteral("replyGrid"));
    PaintWatch replyWatch(replies);
    const QModelIndex cell = sent->model()->index(0, 1);
    timer.restart();
    QTest::mouseClick(sent->viewport(), Qt::LeftButton, {}, sent->visualRect(cell).center());
    f.replies = replyWatch.waitForScreen(timer, false);
    f.memory = peakMemoryMb();

    const Scroll year = scrollToEnd(sent, sentWatch);
    failOnErrorBox(dialogs);
    f.yearToEnd = year.total;
    f.yearLongestPress = year.longest;
    f.yearPresses = year.presses;
    f.yearRows = sent->model()->rowCount();
    window.reset();
    f.rawYear = rawYearRead(connectionString, f.rawRows);

    // Every sent row, in the table's order, of a fresh window.
    window = std::make_unique<HistoryWindow>(connection, dialogs);
    window->resize(1000, 700);
    sent = window->findChild<QTableView *>(QStringLiteral("sentGrid"));
    PaintWatch fullWatch(sent);
    window->show();
    fullWatch.waitForScreen(timer);
    const Scroll full = scrollToEnd(sent, fullWatch);
    failOnErrorBox(dialogs);
    f.fullToEnd = full.total;
    f.fullLongestPress = full.longest;
    f.fullRows = sent->model()->rowCount();
    f.memoryAtEnd = peakMemoryMb();

    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %d %d %.1f %d %.1f %.1f %d %.1f\n", f.firstScreen, f.oneDay,
                f.oneDayNumber, f.wholeYear, f.replies, f.memory, f.yearToEnd, f.yearLongestPress, f.yearPresses,
                f.yearRows, f.rawYear, f.rawRows, f.fullToEnd, f.fullLongestPress, f.fullRows, f.memoryAtEnd);
    return 0;
}

bool benchEngine(TestDatabase::Engine engine, int rows, const QString &program)
{
    const QString name = TestDatabase::engineName(engine);
    TestDatabase db(engine);
    if (!db.isValid()) {
        std::printf("%-8s skipped: %s\n", qPrintable(name), qPrintable(db.errorText()));
        return true;
    }
    QElapsedTimer seeding;
    seeding.start();
    if (!seed(db, rows))
        qFatal("seeding %s: %s", qPrintable(name), qPrintable(db.lastErrorText()));
    const double seeded = seeding.elapsed() / 1000.0;

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--measure"), db.connectionString(), QStringLiteral("--rows"), QString::number(rows)});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        qFatal("the measuring process failed on %s", qPrintable(name));
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 16)
        qFatal("unexpected figures: %s", v.join(' ').constData());
    const auto at = [&v](int i) { return v.at(i).toDouble(); };
    const double first = at(0);
    const double oneDay = at(1);
    const double memory = at(5);
    const double ratio = at(6) / at(10);
    const bool screensOk = first <= ScreenLimitMs && oneDay <= ScreenLimitMs && memory < MemoryLimitMb;
    const bool scrollOk = ratio <= ScrollLimit && at(7) <= PressLimitMs && v.at(9) == v.at(11);
    std::printf("%-8s %10.1f %10.1f %12.1f %10.1f %9.1f %9.1f  %s\n", qPrintable(name), first, oneDay, at(2), at(3),
                at(4), memory, screensOk ? "ok" : "OVER");
    std::printf("%-8s year-wide list to its end: %.2f s in %d presses, longest press %.0f ms; one raw statement "
                "reading the same %s rows: %.2f s; %.2fx  %s\n",
                "", at(6) / 1000, int(at(8)), at(7), v.at(11).constData(), at(10) / 1000, ratio, scrollOk ? "ok" : "OVER");
    std::printf("%-8s list of every row to its end: %.2f s for %s rows, longest press %.0f ms; then peak %.0f MB; "
                "seeded in %.0f s\n",
                "", at(12) / 1000, v.at(14).constData(), at(13), at(15), seeded);
    if (v.at(9) != v.at(11))
        std::printf("%-8s the year-wide list held %s rows, the raw statement read %s\n", "", v.at(9).constData(),
                    v.at(11).constData());
    return screensOk && scrollOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelmor history window benchmark"));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows of sendHis."), QStringLiteral("n"),
                                  QStringLiteral("1000000"));
    const QCommandLineOption measureOption(QStringLiteral("measure"), QStringLiteral("Measure over this database (internal)."),
                                           QStringLiteral("connection string"));
    parser.addOptions({rows, measureOption});
    parser.process(app);
    const int rowCount = qMax(1000, parser.value(rows).toInt());
    if (parser.isSet(measureOption))
        return measure(parser.value(measureOption), rowCount);

    std::printf("History window over %d sendHis rows on the %s platform: milliseconds to the first screen painted, "
                "peak memory in MB;\nlimits %.0f ms for the first screen and the one-day filter, %.0f MB; the year-wide "
                "list to its end within %.1fx one raw statement, no press over %.0f ms\n",
                rowCount, qPrintable(QGuiApplication::platformName()), ScreenLimitMs, MemoryLimitMb, ScrollLimit,
                PressLimitMs);
    std::printf("%-8s %10s %10s %12s %10s %9s %9s\n", "engine", "opened", "one day", "day+number", "whole year",
                "replies", "peak MB");
    bool ok = true;
    for (TestDatabase::Engine engine : {TestDatabase::Engine::SQLite, TestDatabase::Engine::MariaDB})
        ok = benchEngine(engine, rowCount, QCoreApplication::applicationFilePath()) && ok;
    return ok ? 0 : 1;
}
