/*
 * Table-driven QTest cases for ConnectionString::parse, the semicolon-separated key=value parser.
 * Each *_data slot fills rows that QTest feeds one at a time into the slot of the same name.
 * parses() reads each expected pair back through the matching accessor. refuses() requires a
 * DatabaseError whose text names the bad piece, is in Chinese and leaves out the given secret.
 * redactsPasswords() checks that password values are collected and removed from redacted().
 */
#include "ConnectionString.h"
#include "DatabaseError.h"

#include <QRegularExpression>
#include <QTest>

class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void redactsPasswords();
};

// key=value pairs that the parsed string must answer, "engine" and "odbc" included.
using Expected = QList<QPair<QString, QString>>;

// A row lists only the fields it checks, so one row can test a single accessor.
void TestConnectionString::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("sqlite") << "Provider=SQLite;Data Source=sms.db"
                            << Expected{{"engine", "SQLite"}, {"dataSource", "sms.db"}};
    // Keys match regardless of case, the blanks around keys and values are trimmed, the double
    // blank inside "DATA  SOURCE" still matches, and an empty piece after the final ';' is
    // skipped.
    QTest::newRow("keys in any case, blanks, trailing ;")
        << "  provider = sqlite ;  DATA  SOURCE =  /var/lib/kelmor/sms.db ; "
        << Expected{{"engine", "SQLite"}, {"dataSource", "/var/lib/kelmor/sms.db"}};
    QTest::newRow("single-quoted value holding ;")
        << "Provider=SQLite;Data Source='/srv/a;b/sms.db'" << Expected{{"dataSource", "/srv/a;b/sms.db"}};
    QTest::newRow("mariadb") << "Provider=MariaDB;Server=db.example;Port=3307;Database=sms;User ID=kelmor;Password=pw"
                             << Expected{{"engine", "MariaDB"}, {"server", "db.example"}, {"port", "3307"},
                                         {"database", "sms"}, {"user", "kelmor"}, {"password", "pw"}};
    QTest::newRow("doubled quote inside quotes")
        << "Provider=MariaDB;Server=h;Database=d;Password=\"p;w\"\"x\"" << Expected{{"password", "p;w\"x"}};
    // "MySQL" is reported as the MariaDB engine; Data Source, Initial Catalog, UID and PWD serve
    // as aliases, and Persist Security Info is accepted without showing up in any field.
    QTest::newRow("mysql with ADO names")
        << "Provider=MySQL;Data Source=h;Initial Catalog=sms;UID=u;PWD=pw;Persist Security Info=False"
        << Expected{{"engine", "MariaDB"}, {"server", "h"}, {"database", "sms"}, {"user", "u"}, {"password", "pw"}};
    // With only a socket given, server() is empty and port() is 0.
    QTest::newRow("mariadb socket") << "Provider=MariaDB;Socket=/run/mysqld/mysqld.sock;Database=sms"
                                    << Expected{{"socket", "/run/mysqld/mysqld.sock"}, {"server", ""}, {"port", "0"}};
    // MSDASQL.1 selects ODBC. Inside braces "}}" stands for one "}", so password() gives a;b}c,
    // while odbcString() keeps the value as written and drops the braces around the plain driver
    // name.
    QTest::newRow("odbc with braces")
        << "Provider=MSDASQL.1;Driver={MariaDB Unicode};Server=h;PWD={a;b}}c}"
        << Expected{{"engine", "ODBC"}, {"password", "a;b}c"}, {"odbc", "Driver=MariaDB Unicode;Server=h;PWD={a;b}}c}"}};
    QTest::newRow("odbc value holding ;")
        << "Provider=ODBC;Driver=FreeTDS;PWD={a;b}" << Expected{{"odbc", "Driver=FreeTDS;PWD={a;b}"}};
    // DSN is moved ahead of UID, and Mode is left out of the ODBC string.
    QTest::newRow("odbc data source name first")
        << "Provider=ODBC;UID=sa;DSN=sms;Mode=Share Deny None" << Expected{{"odbc", "DSN=sms;UID=sa"}};
}

void TestConnectionString::parses()
{
    QFETCH(QString, text);
    QFETCH(Expected, expected);
    const ConnectionString cs = ConnectionString::parse(text);
    for (const auto &[what, value] : expected) {
        // A key that none of the branches name, that is "odbc", falls through to odbcString().
        const QString actual = what == u"engine"     ? ConnectionString::engineName(cs.engine())
            : what == u"dataSource"                   ? cs.dataSource()
            : what == u"server"                       ? cs.server()
            : what == u"port"                         ? QString::number(cs.port())
            : what == u"socket"                       ? cs.socket()
            : what == u"database"                     ? cs.database()
            : what == u"user"                         ? cs.userName()
            : what == u"password"                     ? cs.password()
                                                      : cs.odbcString();
        QCOMPARE(actual, value);
    }
    // Checked for every row, including rows that are not ODBC.
    QVERIFY(!cs.odbcString().endsWith(u';'));
}

void TestConnectionString::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");    // what the error must name
    QTest::addColumn<QString>("secret");   // what it must never show

    // Positions in the named text count pieces from 1: in "bad port", Provider is piece 1 and
    // Port=33o6 is piece 4.
    QTest::newRow("empty") << "" << "为空" << "";
    QTest::newRow("blank") << "  \t " << "为空" << "";
    QTest::newRow("no provider") << "Data Source=sms.db;Password=Hidden1" << "Provider" << "Hidden1";
    QTest::newRow("unknown provider") << "Data Source=x.mdb;Provider=Microsoft.Jet.OLEDB.4.0;Password=Hidden1"
                                      << "第2项" << "Jet";
    QTest::newRow("sqlite without file") << "Provider=SQLite" << "Data Source" << "";
    QTest::newRow("mariadb without database") << "Provider=MariaDB;Server=h;Password=Hidden1" << "Database"
                                              << "Hidden1";
    QTest::newRow("mariadb without server") << "Provider=MariaDB;Database=d;Password=Hidden1" << "Server"
                                            << "Hidden1";
    QTest::newRow("bad port") << "Provider=MariaDB;Server=h;Database=d;Port=33o6;Password=Hidden1" << "第4项"
                              << "33o6";
    // The misspelled key is named only by its position, so the password-like key name never
    // appears.
    QTest::newRow("unknown key") << "Provider=SQLite;Data Source=x;Pasword=Hidden1" << "第3项" << "Pasword";
    QTest::newRow("unclosed quote") << "Provider=MariaDB;Server=h;Database=d;Password='Hidden1" << "第4项"
                                    << "Hidden1";
    QTest::newRow("text after quote") << "Provider=MariaDB;Server=h;Database=d;Password='Hid'den1" << "第4项"
                                      << "den1";
    QTest::newRow("key twice") << "Provider=SQLite;Data Source=x;data source=y" << "第3项" << "source";
    // Password and PWD set the same field, so the second one, piece 5, is refused; the secret
    // "Hidden" covers both values.
    QTest::newRow("alias twice") << "Provider=MariaDB;Server=h;Database=d;Password=Hidden1;PWD=Hidden2"
                                 << "第5项" << "Hidden";
    // An unquoted ";" in a password cuts it: the stray piece is named by position only.
    QTest::newRow("semicolon in password") << "Provider=MariaDB;Server=h;Database=d;Password=Xy7;Qz9k;Port=1"
                                           << "第5项" << "Qz9k";
    // The piece after it looks like a key of its own.
    QTest::newRow("semicolon in password, = after it")
        << "Provider=MariaDB;Server=h;Database=d;Password=Xy7;Qz9k=1" << "第5项" << "Qz9k";
    QTest::newRow("no key") << "Provider=SQLite;=x" << "第2项没有键名" << "";
    // Persist Security Info is dropped, which leaves the ODBC string with no attributes.
    QTest::newRow("odbc with nothing") << "Provider=ODBC;Persist Security Info=True" << "ODBC" << "";
}

void TestConnectionString::refuses()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    QFETCH(QString, secret);
    try {
        ConnectionString::parse(text);
        QFAIL("the string parsed");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains(named, Qt::CaseInsensitive), qPrintable(error.text()));
        // The operator reads it in Chinese.
        static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
        QVERIFY2(error.text().contains(chinese), qPrintable(error.text()));
        // An empty secret is skipped, because every text contains the empty string.
        if (!secret.isEmpty())
            QVERIFY2(!error.text().contains(secret), qPrintable(error.text()));
    }
}

void TestConnectionString::redactsPasswords()
{
    const ConnectionString cs =
        ConnectionString::parse("Provider=ODBC;Driver={FreeTDS};Server=h;UID=sa;PWD={Hidden;1};Password=Other2");
    // Both password spellings are collected in the order they appear, with the braces removed.
    QCOMPARE(cs.secrets(), QStringList({"Hidden;1", "Other2"}));
    const QString redacted = cs.redacted();
    QVERIFY2(!redacted.contains("Hidden") && !redacted.contains("Other2"), qPrintable(redacted));
    // Redaction removes only the secrets; other attributes stay readable.
    QVERIFY(redacted.contains("UID=sa"));
}

// No QApplication is created; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_APPLESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
