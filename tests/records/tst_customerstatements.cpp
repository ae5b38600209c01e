/*
 * Tests CustomerStatements on each engine from the global engine rows. Before every slot, init
 * builds a fresh DatabaseFixture and a Query on its connection, and cleanup drops the Query before
 * the fixture that owns that connection. The values given to the statements hold quotes,
 * semicolons and question marks, and the rows read back must hold them unchanged. Times that the
 * statements store are checked against the database's own clock, read before and after. The pure
 * groupPosition and sexPosition mappings are checked last.
 */
#include "CustomerStatements.h"
#include "DatabaseError.h"
#include "DatabaseFixture.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <QTest>

using Engine = TestDatabase::Engine;

namespace {

// The columns are in the order storedRow builds, so whole rows compare as lists; a where clause is
// added after the table name.
const QString CustomerColumns = QStringLiteral(
    "select CustomerTel, CustomerName, Sex, company, birth, GroupName, Addr, demo from customer");

// The texts hold quotes, a semicolon and a '?', so a statement that pasted them into its SQL, or
// miscounted its placeholders, would store something else.
CustomerValues someone(const QString &tel)
{
    return {tel, QStringLiteral("O'Brien \"Bob\""), QStringLiteral("女"), QStringLiteral("公司; drop table customer"),
            QDate(2014, 2, 3), 10, QStringLiteral("北京路 1号"), QStringLiteral("说明 ' \" ?")};
}

// The expected read-back: birth as a QDateTime at midnight and the group position as text, so 10
// becomes "10" and -1 becomes "-1".
QVariantList storedRow(const CustomerValues &v)
{
    return {v.tel, v.name, v.sex, v.company, QDateTime(v.birth, QTime(0, 0)), QString::number(v.groupPosition), v.addr,
            v.demo};
}

// Dates read back as QDateTime on both engines (SQLite keeps them as text).
QList<QVariantList> customerRows(TestDatabase &db, const QString &where = {})
{
    // The where text goes before the order by, so it must start with a blank.
    QList<QVariantList> rows = db.rows(CustomerColumns + where + QStringLiteral(" order by CustomerTel"));
    for (QVariantList &row : rows) {
        // Column 4 is birth; text is parsed as a date so that both engines give the same type.
        if (row.at(4).typeId() == QMetaType::QString)
            row[4] = QDateTime::fromString(row.at(4).toString(), QStringLiteral("yyyy-MM-dd"));
    }
    return rows;
}

// The database's clock, read as the statements would see it.
QDateTime databaseNow(DatabaseFixture &f)
{
    // Runs on the fixture's connection, the same one the statements use.
    Query now(f.connection);
    now.setSql(QStringLiteral("select now() as n"));
    now.open();
    return now.field(QStringLiteral("n")).asDateTime();
}

} // namespace

class TestCustomerStatements : public QObject
{
    Q_OBJECT

private:
    // Built by init for each test function and reset by cleanup.
    std::unique_ptr<DatabaseFixture> m_f;
    std::unique_ptr<Query> m_command;

private slots:
    // Global data, so every slot runs once for each engine; init reads the engine with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_f = std::make_unique<DatabaseFixture>(engine);
        KELMOR_VERIFY_DATABASE(m_f->db);
        m_command = std::make_unique<Query>(m_f->connection);
    }

    void cleanup()
    {
        // The Query goes first because it was built on the fixture's connection.
        m_command.reset();
        m_f.reset();
    }

    // The eight values land in their own columns, texts unchanged, the birth as its day.
    void insertStoresEveryValue()
    {
        DatabaseFixture &f = *m_f;
        Query &command = *m_command;
        CustomerValues values = someone(QStringLiteral("13800000001"));
        CustomerValues noGroup = someone(QStringLiteral("13800000002"));
        // -1 is the no-group position, which storedRow expects back as "-1".
        noGroup.groupPosition = -1;
        noGroup.sex = QStringLiteral("男");
        CustomerStatements::insertCustomer(command, values);
        CustomerStatements::insertCustomer(command, noGroup);
        QCOMPARE(customerRows(f.db), (QList<QVariantList>{storedRow(values), storedRow(noGroup)}));
        // The inserts leave the connection closed.
        QVERIFY(!f.connection.isConnected());
    }

    void insertOfAnExistingNumberIsADuplicate()
    {
        DatabaseFixture &f = *m_f;
        Query &command = *m_command;
        CustomerStatements::insertCustomer(command, someone(QStringLiteral("13800000001")));
        // The second insert must throw a DatabaseError that reports a duplicate key, and the first
        // row stays the only one.
        try {
            CustomerStatements::insertCustomer(command, someone(QStringLiteral("13800000001")));
            QFAIL("the second insert ran");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.isDuplicateKey(), qPrintable(error.text()));
        }
        QCOMPARE(f.db.count(QStringLiteral("customer")), 1);
    }

    // The row is found by its old number and takes the new one; other rows stay.
    void updateKeysOnTheOldNumber()
    {
        DatabaseFixture &f = *m_f;
        QVERIFY(f.db.exec("insert into customer (CustomerTel, CustomerName) values ('111', 'a'), ('222', 'b')"));
        Query &command = *m_command;
        const CustomerValues changed = someone(QStringLiteral("333"));
        CustomerStatements::updateCustomer(command, QStringLiteral("111"), changed);
        // Row 111 is gone and 333 holds the new values, while 222 is untouched.
        QCOMPARE(f.db.rows("select CustomerTel, CustomerName from customer order by CustomerTel"),
                 (QList<QVariantList>{{"222", "b"}, {"333", changed.name}}));
        QCOMPARE(customerRows(f.db, QStringLiteral(" where CustomerTel = '333'")), {storedRow(changed)});

        // No row has the key: nothing changes.
        CustomerStatements::updateCustomer(command, QString(), someone(QStringLiteral("444")));
        QCOMPARE(f.db.count(QStringLiteral("customer")), 2);
        // 444 must not appear, so an empty key adds no row either.
        QCOMPARE(f.db.scalar("select count(*) from customer where CustomerTel = '444'").toInt(), 0);
    }

    void deleteKeysOnTheNumber()
    {
        DatabaseFixture &f = *m_f;
        // 'O''1' is SQL quoting for the number O'1, so deleting it checks that a key with a quote
        // passes through unchanged.
        QVERIFY(f.db.exec("insert into customer (CustomerTel) values ('111'), ('222'), ('O''1')"));
        Query &command = *m_command;
        CustomerStatements::deleteCustomer(command, QStringLiteral("O'1"));
        // An empty key deletes nothing.
        CustomerStatements::deleteCustomer(command, QString());
        QCOMPARE(f.db.rows("select CustomerTel from customer order by CustomerTel"),
                 (QList<QVariantList>{{"111"}, {"222"}}));
    }

    // Only rows holding exactly "启用", in the order the database gives them.
    void enabledChannelsRead()
    {
        DatabaseFixture &f = *m_f;
        for (const QVariantList &row : QList<QVariantList>{{"A 'text'", "启用", "1001"},
                                                           {"stopped", "禁用", "1002"},
                                                           {"B \"text\"", "启用", "1003"}}) {
            QVERIFY(f.db.exec("insert into content (Content, Port, IsStop, Tel) values (?, 1, ?, ?)", row));
        }
        Query &command = *m_command;
        const QList<Channel> channels = CustomerStatements::readEnabledChannels(command);
        QStringList got;
        for (const Channel &channel : channels)
            got += channel.text + QLatin1Char('|') + channel.sendingNumber;
        // Sorted before comparing, so the check does not depend on the database's order.
        got.sort();
        QCOMPARE(got, (QStringList{"A 'text'|1001", "B \"text\"|1003"}));
        // The read leaves the Query closed and the connection disconnected.
        QVERIFY(!command.isOpen());
        QVERIFY(!f.connection.isConnected());
    }

    void queuedMessageWaitsWithTheDatabaseTime()
    {
        DatabaseFixture &f = *m_f;
        Query &command = *m_command;
        // A second of slack on each side, because the stored time is compared only to the whole
        // second.
        const QDateTime before = databaseNow(f).addSecs(-1);
        // The quote in the receiving number and the quotes and semicolon in the text must be
        // stored as given, with SendCount starting at 0.
        CustomerStatements::queueMessage(command, DatabaseType::LimitClause, QStringLiteral("138'1"),
                                         {QStringLiteral("It's \"quoted\"; 你好"), QStringLiteral("10086")});
        CustomerStatements::queueMessage(command, DatabaseType::LimitClause, QStringLiteral("138'1"),
                                         {QStringLiteral("second"), QStringLiteral("10010")});
        const QList<QVariantList> rows =
            f.db.rows("select ReceMobile, SendMobile, Content, SendCount, SendTime from send order by ID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).mid(0, 4), (QVariantList{"138'1", "10086", "It's \"quoted\"; 你好", 0}));
        QCOMPARE(rows.at(1).mid(0, 4), (QVariantList{"138'1", "10010", "second", 0}));
        // left(19) keeps the date and the time to the second and drops anything after.
        const QDateTime queued = QDateTime::fromString(rows.at(0).at(4).toString().left(19), Qt::ISODate);
        QVERIFY2(queued >= before && queued <= databaseNow(f).addSecs(1), qPrintable(rows.at(0).at(4).toString()));
    }

    // A number alone, the database's time as its birth, group 0; no other value.
    void importedNumber()
    {
        DatabaseFixture &f = *m_f;
        Query &command = *m_command;
        const QDateTime before = databaseNow(f).addSecs(-1);
        // importNumber returns true when it adds a row.
        QVERIFY(CustomerStatements::importNumber(command, DatabaseType::LimitClause, QStringLiteral("+8613800000001")));
        const QList<QVariantList> rows = f.db.rows(CustomerColumns);
        QCOMPARE(rows.size(), 1);
        const QVariantList &row = rows.first();
        QCOMPARE(row.at(0).toString(), QStringLiteral("+8613800000001"));
        // The group is read back as the text 0.
        QCOMPARE(row.at(5).toString(), QStringLiteral("0"));
        for (int column : {1, 2, 3, 6, 7})
            QVERIFY2(row.at(column).isNull(), qPrintable(QString::number(column)));
        const QDateTime birth = QDateTime::fromString(row.at(4).toString().left(19), Qt::ISODate);
        QVERIFY2(birth >= before && birth <= databaseNow(f).addSecs(1), qPrintable(row.at(4).toString()));
        // A second import of the same number returns false without throwing, and the count stays
        // at 1.
        QVERIFY(!CustomerStatements::importNumber(command, DatabaseType::LimitClause, QStringLiteral("+8613800000001")));
        QCOMPARE(f.db.count("customer"), 1);
    }

    // Refused without a word: a number stored already, one too long for the column (never
    // sent, so it costs the connection nothing however long). Any other failure throws.
    void importRefusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("stored");
        QTest::newRow("20 characters") << QString(20, u'1') << true;
        QTest::newRow("21 characters") << QString(21, u'1') << false;
        // 20 << 20 is 20,971,520 characters, refused like the 21-character number.
        QTest::newRow("20 MiB") << QString(20 << 20, u'7') << false;
        QTest::newRow("stored already") << QStringLiteral("13800000001") << false;
    }

    void importRefusals()
    {
        QFETCH(QString, number);
        QFETCH(bool, stored);
        Query &command = *m_command;
        // One number is stored first, so the "stored already" row meets a duplicate.
        QVERIFY(CustomerStatements::importNumber(command, DatabaseType::LimitClause, QStringLiteral("13800000001")));
        QCOMPARE(CustomerStatements::importNumber(command, DatabaseType::LimitClause, number), stored);
        // The connection still serves.
        QVERIFY(CustomerStatements::importNumber(command, DatabaseType::LimitClause, QStringLiteral("13800000002")));
        // Three rows when the row's number was stored, two otherwise.
        QCOMPARE(m_f->db.count("customer"), stored ? 3 : 2);
    }

    // A trigger written in each engine's own syntax makes every insert fail with its own message;
    // importNumber must throw this failure instead of reporting a refusal, and the error text must
    // carry the message.
    void importFailureThrows()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY(m_f->db.exec(engine == Engine::SQLite
                                 ? "create trigger no_room before insert on customer begin "
                                   "select raise(abort, 'no room for customers'); end"
                                 : "create trigger no_room before insert on customer for each row "
                                   "signal sqlstate '45000' set message_text = 'no room for customers'"));
        try {
            CustomerStatements::importNumber(*m_command, DatabaseType::LimitClause, QStringLiteral("13800000001"));
            QFAIL("the failure was not thrown");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.text().contains("no room for customers"), qPrintable(error.text()));
        }
    }

    // Only whole numbers 0 to 10 in plain digits map to a position, with leading zeros allowed;
    // every other text, including one too large for an int, gives -1.
    void groupPositions_data()
    {
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<int>("position");

        QTest::newRow("0") << "0" << 0;
        QTest::newRow("10") << "10" << 10;
        QTest::newRow("leading zero") << "07" << 7;
        QTest::newRow("11") << "11" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("word") << "VIP" << -1;
        QTest::newRow("decimal") << "1.0" << -1;
        QTest::newRow("too large for an integer") << "99999999999" << -1;
    }

    void groupPositions()
    {
        QFETCH(QString, groupName);
        QFETCH(int, position);
        QCOMPARE(groupPosition(groupName), position);
    }

    // Only the exact text of the first row gives 0; every other text gives 1, even that text with
    // a trailing blank.
    void sexPositions_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("position");

        QTest::newRow("男") << "男" << 0;
        QTest::newRow("女") << "女" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("other") << "M" << 1;
        QTest::newRow("男 with a blank") << "男 " << 1;
    }

    void sexPositions()
    {
        QFETCH(QString, sex);
        QFETCH(int, position);
        QCOMPARE(sexPosition(sex), position);
    }
};

// The GUI-less main creates the QCoreApplication that the Qt database classes run under.
QTEST_GUILESS_MAIN(TestCustomerStatements)
#include "tst_customerstatements.moc"
