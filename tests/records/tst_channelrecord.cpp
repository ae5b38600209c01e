/*
 * Tests ChannelRecord's mapping between stored channel values and form positions, its text
 * helpers, and its insert, update and delete statements. The pure checks need no database. Each
 * database slot runs once for every engine row from addEngineRows and gets a fresh
 * DatabaseFixture. It sends the statements through a Query on the fixture's connection and reads
 * the content table back through the fixture's db.
 */
#include "ChannelRecord.h"
#include "DatabaseFixture.h"
#include "Query.h"

#include <QTest>

using Engine = TestDatabase::Engine;

class TestChannelRecord : public QObject
{
    Q_OBJECT

private:
    // Ordered by ID, so rows come back in the order they were inserted.
    static QList<QVariantList> channels(TestDatabase &db)
    {
        return db.rows(QStringLiteral("select ID, Content, Port, IsStop, Tel from content order by ID"));
    }

private slots:
    // Ports 1 to 24 map to positions 0 to 23, and every other port gives -1; 2^32+1 cut to 32 bits
    // would be 1 and read as COM1, so it checks that the full 64-bit value is compared.
    void portPosition_data()
    {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<int>("position");
        QTest::newRow("COM1") << qint64(1) << 0;
        QTest::newRow("COM24") << qint64(24) << 23;
        QTest::newRow("0") << qint64(0) << -1;
        QTest::newRow("negative") << qint64(-3) << -1;
        QTest::newRow("25") << qint64(25) << -1;
        QTest::newRow("beyond 32 bits") << (qint64(1) << 32) + 1 << -1;
    }

    void portPosition()
    {
        QFETCH(qint64, port);
        QFETCH(int, position);
        QCOMPARE(ChannelRecord::portPosition(port), position);
        // Stored back: the same port, or 0 for no choice.
        QCOMPARE(ChannelRecord::storedPort(position), position < 0 ? 0 : int(port));
    }

    // Only the exact enabled text gives 0; everything else, even that text with a trailing blank,
    // gives the disabled position.
    void statePosition_data()
    {
        QTest::addColumn<QString>("isStop");
        QTest::addColumn<int>("position");
        QTest::newRow("enabled") << "启用" << 0;
        QTest::newRow("disabled") << "禁用" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("other text") << "停用" << 1;
        QTest::newRow("enabled with a blank") << "启用 " << 1;
    }

    void statePosition()
    {
        QFETCH(QString, isStop);
        QFETCH(int, position);
        QCOMPARE(ChannelRecord::statePosition(isStop), position);
    }

    // LF, a lone CR and the paragraph separator each become CR LF, an existing CR LF stays one
    // break, the line separator is kept, and blanks are not trimmed.
    void withCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no break") << " a b " << " a b ";
        QTest::newRow("LF") << "ab\nc" << "ab\r\nc";
        QTest::newRow("CR LF kept") << "ab\r\nc" << "ab\r\nc";
        QTest::newRow("lone CR") << "ab\rc" << "ab\r\nc";
        QTest::newRow("paragraph separator") << QStringLiteral(u"ab\u2029c") << "ab\r\nc";
        // LF, then CR LF, then a lone CR: three breaks, giving three CR LF pairs.
        QTest::newRow("empty lines") << "\n\r\n\r" << "\r\n\r\n\r\n";
        QTest::newRow("line separator kept") << QStringLiteral(u"a\u2028b") << QStringLiteral(u"a\u2028b");
    }

    void withCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(ChannelRecord::withCrLf(text), stored);
    }

    // Characters are counted, not UTF-16 units: CR LF counts as two, and the emoji, two units,
    // counts once.
    void lengthCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty") << "" << "当前：0个字";
        QTest::newRow("70 Chinese characters") << QString(70, QChar(u'汉')) << "当前：70个字";
        QTest::newRow("two lines") << "ab\r\nc" << "当前：5个字";
        QTest::newRow("letters and signs") << "Hi, 你好!" << "当前：7个字";
        QTest::newRow("emoji counts once") << QStringLiteral(u"a\U0001F600") << "当前：2个字";
    }

    void lengthCaption()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QCOMPARE(ChannelRecord::lengthCaption(text), caption);
    }

    // Adds only engine rows, so the slot runs once for each engine.
    void insertStoresValuesWhole_data() { TestDatabase::addEngineRows(); }

    // Untrimmed texts, CR LF, a port of 0: stored as given.
    void insertStoresValuesWhole()
    {
        QFETCH(Engine, engine);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        Query command(f.connection);
        ChannelRecord::insertChannel(command, {QStringLiteral(" 第一行\r\n第二行 "), 0, QStringLiteral("禁用"),
                                               QStringLiteral(" 10086 ")});
        const QList<QVariantList> rows = channels(f.db);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][1].toString(), QStringLiteral(" 第一行\r\n第二行 "));
        QCOMPARE(rows[0][2].toInt(), 0);
        QCOMPARE(rows[0][3].toString(), QStringLiteral("禁用"));
        QCOMPARE(rows[0][4].toString(), QStringLiteral(" 10086 "));
        // The statement leaves the connection closed once it has run.
        QVERIFY(!f.connection.isConnected());
    }

    void updateAndDeleteTouchTheKeyedRowOnly_data() { TestDatabase::addEngineRows(); }

    void updateAndDeleteTouchTheKeyedRowOnly()
    {
        QFETCH(Engine, engine);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        Query command(f.connection);
        ChannelRecord::insertChannel(command, {QStringLiteral("one"), 1, QStringLiteral("启用"), QStringLiteral("1")});
        ChannelRecord::insertChannel(command, {QStringLiteral("two"), 2, QStringLiteral("启用"), QStringLiteral("2")});
        const QList<QVariantList> before = channels(f.db);
        // IDs are read back because the database assigns them.
        const QString first = before[0][0].toString();
        const QString second = before[1][0].toString();

        ChannelRecord::updateChannel(command, {QStringLiteral("zwei"), 24, QStringLiteral("禁用"), QStringLiteral("22")},
                                     second);
        QList<QVariantList> rows = channels(f.db);
        // The first row is compared whole, so only the row keyed by second changed.
        QCOMPARE(rows[0], before[0]);
        QCOMPARE(rows[1][1].toString(), QStringLiteral("zwei"));
        QCOMPARE(rows[1][2].toInt(), 24);
        QCOMPARE(rows[1][3].toString(), QStringLiteral("禁用"));
        QCOMPARE(rows[1][4].toString(), QStringLiteral("22"));

        ChannelRecord::deleteChannel(command, first);
        rows = channels(f.db);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), second);
    }

    void emptyKeyMatchesNoRow_data() { TestDatabase::addEngineRows(); }

    // The key before any row was loaded: no error, nothing changed.
    void emptyKeyMatchesNoRow()
    {
        QFETCH(Engine, engine);
        DatabaseFixture f(engine);
        KELMOR_VERIFY_DATABASE(f.db);
        // A row whose ID is 0 too: the empty key must not read as 0.
        QVERIFY2(f.db.exec(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values ('zero', 1, '启用', '0')"))
                     && f.db.exec(QStringLiteral("update content set ID=0")),
                 qPrintable(f.db.lastErrorText()));
        const QList<QVariantList> before = channels(f.db);
        Query command(f.connection);
        // {} and QString() both give an empty key, and neither may match the row whose ID is 0.
        ChannelRecord::updateChannel(command, {QStringLiteral("x"), 2, QStringLiteral("禁用"), QStringLiteral("9")}, {});
        ChannelRecord::deleteChannel(command, QString());
        QCOMPARE(channels(f.db), before);
        QCOMPARE(before.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestChannelRecord)
#include "tst_channelrecord.moc"
