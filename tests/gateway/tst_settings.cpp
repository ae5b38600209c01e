/*
 * Checks how loadSettings turns the bytes of an ini file into a Settings value, and how
 * parseSettingInteger reads a single integer. Each test writes its bytes to the same SMS.ini in a
 * temporary folder that lives as long as the test object, loads that file and compares fields.
 * Each data-driven slot is paired with a _data slot that declares the columns and rows QFETCH
 * reads. The cases cover defaults, key and section matching, quoting and trimming, the cut of long
 * values, and the encodings a file may arrive in.
 */
#include "Settings.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // The folder is created with the object and removed with it, so every slot shares one folder
    // and one file name.
    QTemporaryDir m_dir;

    // Writes the bytes verbatim, with no encoding applied, so each test controls its own
    // byte-order marks and code pages. Truncate matters: a shorter write must not leave the tail
    // of an earlier, longer file behind. A file that cannot be opened aborts the whole run through
    // qFatal, not just one test.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("SMS.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }

    Settings load(const QByteArray &bytes) { return loadSettings(writeFile(bytes)); }

private slots:
    // Decimal beyond the int range fails, while hex is read as 32 bits and wraps into int:
    // $FFFFFFFF gives -1 and $80000000 gives the smallest int. A ninth significant hex digit
    // fails, but leading zeros do not count toward the eight.
    void integers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("value");

        QTest::newRow("decimal") << QByteArray("25") << true << 25;
        QTest::newRow("0x10") << QByteArray("0x10") << true << 16;
        QTest::newRow("0X1f") << QByteArray("0X1f") << true << 31;
        QTest::newRow("$10") << QByteArray("$10") << true << 16;
        QTest::newRow("x10") << QByteArray("x10") << true << 16;
        QTest::newRow("X10") << QByteArray("X10") << true << 16;
        QTest::newRow("-3") << QByteArray("-3") << true << -3;
        QTest::newRow("+7") << QByteArray("+7") << true << 7;
        QTest::newRow("leading blanks") << QByteArray("  12") << true << 12;
        QTest::newRow("01") << QByteArray("01") << true << 1;
        QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
        // The value is written as -2147483647 - 1 because the literal 2147483648 does not fit in
        // int, so -2147483648 would not be an int expression.
        QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
        QTest::newRow("one above largest") << QByteArray("2147483648") << false << 0;
        QTest::newRow("one below smallest") << QByteArray("-2147483649") << false << 0;
        QTest::newRow("huge") << QByteArray("99999999999999999999") << false << 0;
        QTest::newRow("$FFFFFFFF") << QByteArray("$FFFFFFFF") << true << -1;
        QTest::newRow("$80000000") << QByteArray("$80000000") << true << int(-2147483647 - 1);
        QTest::newRow("-$10") << QByteArray("-$10") << true << -16;
        QTest::newRow("-0x10") << QByteArray("-0x10") << true << -16;
        QTest::newRow("leading zeros are not significant") << QByteArray("$000000000010") << true << 16;
        QTest::newRow("nine hex digits") << QByteArray("$100000000") << false << 0;
        QTest::newRow("5a") << QByteArray("5a") << false << 0;
        QTest::newRow("5x") << QByteArray("5x") << false << 0;
        // Leading blanks are accepted in the row above, but a trailing blank makes the text
        // unreadable.
        QTest::newRow("trailing blank") << QByteArray("5 ") << false << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        QTest::newRow("sign only") << QByteArray("-") << false << 0;
        QTest::newRow("prefix only $") << QByteArray("$") << false << 0;
        QTest::newRow("prefix only 0x") << QByteArray("0x") << false << 0;
        QTest::newRow("bad hex digit") << QByteArray("$1G") << false << 0;
        QTest::newRow("double sign") << QByteArray("--1") << false << 0;
        QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    }

    void integers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, reads);
        QFETCH(int, value);
        // The value is compared only when reads is true; for rows that fail, the 0 in the value
        // column is never used.
        const std::optional<qint32> parsed = parseSettingInteger(raw);
        QCOMPARE(parsed.has_value(), reads);
        if (reads)
            QCOMPARE(*parsed, value);
    }

    // With no file at all, loading still succeeds and every field keeps its default.
    void missingFileGivesDefaults()
    {
        const Settings p = loadSettings(m_dir.filePath(QStringLiteral("nothing-here.ini")));
        QCOMPARE(p.clearInfoLineCount, 1000);
        QCOMPARE(p.batchSize, 1);
        QCOMPARE(p.baudRate, 9600);
        QCOMPARE(p.importEnabled, false);
        QCOMPARE(p.databaseType, DatabaseType::TopClause);
        QVERIFY(p.mainConnectionString.isEmpty() && p.externalConnectionString.isEmpty() && p.externalQuery.isEmpty() && p.sendingNumber.isEmpty());
    }

    // The AdoConn value itself holds "=", so only the first "=" on a line splits key from value.
    // The keys map as follows: Port to batchSize, Buad to baudRate, IsUse to importEnabled,
    // SendCode to sendingNumber, and DatabaseType 2 to LimitClause.
    void everyKeyIsRead()
    {
        const Settings p = load("[Option]\r\n"
                                      "ClearInfoLineCount=50\r\n"
                                      "Port=5\r\n"
                                      "Buad=115200\r\n"
                                      "AdoConn=Provider=SQLite;Data Source=sms.db\r\n"
                                      "OutConn=Provider=SQLite;Data Source=out.db\r\n"
                                      "strSQL=select * from SfData where js=0\r\n"
                                      "IsUse=1\r\n"
                                      "SendCode=10086\r\n"
                                      "DatabaseType=2\r\n");
        QCOMPARE(p.clearInfoLineCount, 50);
        QCOMPARE(p.batchSize, 5);
        QCOMPARE(p.baudRate, 115200);
        QCOMPARE(p.mainConnectionString, QStringLiteral("Provider=SQLite;Data Source=sms.db"));
        QCOMPARE(p.externalConnectionString, QStringLiteral("Provider=SQLite;Data Source=out.db"));
        QCOMPARE(p.externalQuery, QStringLiteral("select * from SfData where js=0"));
        QCOMPARE(p.importEnabled, true);
        QCOMPARE(p.sendingNumber, QStringLiteral("10086"));
        QCOMPARE(p.databaseType, DatabaseType::LimitClause);
    }

    // An empty integer value counts as unreadable, so the key keeps its default; an empty text
    // value becomes an empty string.
    void emptyValuesGiveEmptyTextAndDefaultIntegers()
    {
        const Settings p = load("[Option]\nPort=\nBuad=\nAdoConn=\nIsUse=\nDatabaseType=\n");
        QCOMPARE(p.batchSize, 1);
        QCOMPARE(p.baudRate, 9600);
        QCOMPARE(p.importEnabled, false);
        QCOMPARE(p.databaseType, DatabaseType::TopClause);
        QCOMPARE(p.mainConnectionString, QString());
    }

    // Each integer key is parsed on its own. "5a" and "2147483648" fail and keep their defaults,
    // "01" reads as 1 and enables import, and $FFFFFFFF reads as -1 and is stored even though it
    // is negative.
    void unreadableIntegersGiveDefaults()
    {
        const Settings p = load("[Option]\nPort=5a\nBuad=2147483648\nIsUse=01\nClearInfoLineCount=$FFFFFFFF\n");
        QCOMPARE(p.batchSize, 1);
        QCOMPARE(p.baudRate, 9600);
        QCOMPARE(p.importEnabled, true);
        QCOMPARE(p.clearInfoLineCount, -1);
    }

    void namesMatchWithoutRegardToCase()
    {
        const Settings p = load("[option]\nPORT=7\nadoconn=x\nSendcode=y\n");
        QCOMPARE(p.batchSize, 7);
        QCOMPARE(p.mainConnectionString, QStringLiteral("x"));
        QCOMPARE(p.sendingNumber, QStringLiteral("y"));
    }

    // Keys before any section header and keys in other sections are ignored. An unknown key inside
    // [Option] changes nothing.
    void otherSectionsAndKeysAreIgnored()
    {
        const Settings p = load("Port=9\n[Other]\nPort=8\nSendCode=no\n[Option]\nUnknown=1\n");
        QCOMPARE(p.batchSize, 1);
        QCOMPARE(p.sendingNumber, QString());
    }

    // The rows show that blanks, tabs and control characters go from both ends, and one pair of
    // matching outer quotes is removed, with the inside trimmed too. Unmatched quotes, and quotes
    // inside the value, stay as they are.
    void textValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");

        QTest::newRow("trailing blanks and tab") << QByteArray("AdoConn=Provider=SQLite; Data Source=a b.db  \t")
                                                 << QStringLiteral("Provider=SQLite; Data Source=a b.db");
        QTest::newRow("blanks around =") << QByteArray("AdoConn =  value") << QStringLiteral("value");
        QTest::newRow("double quotes") << QByteArray("AdoConn=\" quoted \"") << QStringLiteral("quoted");
        QTest::newRow("single quotes") << QByteArray("AdoConn='x=1'") << QStringLiteral("x=1");
        QTest::newRow("unmatched quotes stay") << QByteArray("AdoConn=\"x'") << QStringLiteral("\"x'");
        QTest::newRow("inner quotes stay") << QByteArray("AdoConn=select 'a' from t")
                                           << QStringLiteral("select 'a' from t");
        QTest::newRow("control characters trimmed") << QByteArray("AdoConn=\"\x01\x02value\x1f\"")
                                                    << QStringLiteral("value");
        QTest::newRow("second = belongs to the value") << QByteArray("AdoConn=a=b") << QStringLiteral("a=b");
        QTest::newRow("utf-8") << QByteArray("AdoConn=中文值") << QStringLiteral("中文值");
        // Only a line that starts with "#" is a comment: a password or a statement may hold one.
        QTest::newRow("# inside a value") << QByteArray("AdoConn=Provider=MariaDB;Password=p#ss #2;x='#'")
                                          << QStringLiteral("Provider=MariaDB;Password=p#ss #2;x='#'");
    }

    void textValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        // Each row becomes a line under [Option], and each row's key is AdoConn, so the result
        // lands in mainConnectionString.
        QCOMPARE(load("[Option]\n" + line + "\n").mainConnectionString, expected);
    }

    void longValueIsCutThenTrimmed()
    {
        // The value is 2045 x's, two blanks and 953 y's, 3000 bytes in all. A cut at 2047 bytes
        // would keep the x's and both blanks, and the trim after it drops the blanks. Trimming
        // first would keep some y's instead.
        const QByteArray value = QByteArray(2045, 'x') + "  " + QByteArray(953, 'y');
        QCOMPARE(value.size(), 3000);
        QCOMPARE(load("[Option]\nstrSQL=" + value + "\n").externalQuery, QString(2045, QLatin1Char('x')));
    }

    void cutNeverLeavesHalfACharacter()
    {
        // 2046 ASCII bytes, then a three-byte character that the cut splits.
        const QByteArray value = QByteArray(2046, 'a') + "中";
        // In GB18030 this character takes two bytes, so 2046 + 2 = 2048, one past the 2047 that
        // the other rows keep. The whole character goes, leaving no partial bytes.
        QCOMPARE(load("[Option]\nstrSQL=" + value + "\n").externalQuery, QString(2046, QLatin1Char('a')));
    }

    // The cut counts bytes of GB18030 whatever the file's encoding: the same value keeps
    // as many characters in a UTF-8 file as in a GBK one.
    void cutCountsGb18030Bytes_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");

        // The text is 1100 copies of U+4E2D, two GB18030 bytes each. 1023 copies take 2046 bytes,
        // and one more would make 2048.
        const QString chinese(1100, QChar(0x4E2D));
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("Chinese in UTF-8") << "UTF-8" << chinese << QString(1023, QChar(0x4E2D));
        QTest::newRow("Chinese in GBK") << "GBK" << chinese << QString(1023, QChar(0x4E2D));
        QTest::newRow("Chinese in UTF-16") << "UTF-16LE" << chinese << QString(1023, QChar(0x4E2D));
        // Four bytes each in GB18030: 511 of them take 2044 bytes.
        QTest::newRow("emoji in UTF-8") << "UTF-8" << emoji.repeated(600) << emoji.repeated(511);
        // 2045 + 2 = 2047 bytes, exactly what is kept, so nothing is cut.
        QTest::newRow("one byte short") << "UTF-8" << QString(2045, QLatin1Char('a')) + QChar(0x4E2D)
                                        << QString(2045, QLatin1Char('a')) + QChar(0x4E2D);
    }

    void cutCountsGb18030Bytes()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, value);
        QFETCH(QString, kept);
        const QString text = QStringLiteral("[Option]\r\nstrSQL=") + value + QStringLiteral("\r\n");
        QByteArray bytes;
        // The FF FE mark is prepended here because the encoder itself writes none, so the loader
        // sees a marked UTF-16 file.
        if (encoding == u"UTF-16LE") {
            QStringEncoder utf16(QStringEncoder::Utf16LE);
            bytes = "\xFF\xFE" + QByteArray(utf16.encode(text));
        } else {
            QStringEncoder encoder(encoding.toLatin1().constData());
            bytes = encoder.encode(text);
            // hasError confirms the text really became bytes in that encoding, so a conversion
            // failure here is not blamed on the loader.
            QVERIFY(!encoder.hasError());
        }
        QCOMPARE(load(bytes).externalQuery, kept);
    }

    // Notepad saves "Unicode" as UTF-16 with a byte-order mark.
    void utf16FileIsRead_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("little-endian") << int(QStringEncoder::Utf16LE) << QByteArray("\xFF\xFE");
        QTest::newRow("big-endian") << int(QStringEncoder::Utf16BE) << QByteArray("\xFE\xFF");
    }

    void utf16FileIsRead()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, mark);
        // The encoder writes no mark of its own, so mark plus bytes makes up the whole file, and
        // the mark alone tells the loader the byte order.
        QStringEncoder utf16{QStringEncoder::Encoding(encoding)};
        const QByteArray bytes = utf16.encode(QStringLiteral("[Option]\r\nPort=4\r\nSendCode=短信中心\r\n"));
        const Settings p = load(mark + bytes);
        QCOMPARE(p.batchSize, 4);
        QCOMPARE(p.sendingNumber, QStringLiteral("短信中心"));
    }

    void gbkFileIsRead()
    {
        QStringEncoder gbk("GBK");
        // There is no byte-order mark, yet the Chinese text must decode both as a whole value and
        // inside a statement.
        const QByteArray bytes = gbk.encode(QStringLiteral("[Option]\r\nSendCode=短信中心\r\nstrSQL=select * from 表\r\n"));
        QVERIFY(!gbk.hasError());
        const Settings p = load(bytes);
        QCOMPARE(p.sendingNumber, QStringLiteral("短信中心"));
        QCOMPARE(p.externalQuery, QStringLiteral("select * from 表"));
    }

    void utf8ByteOrderMarkIsSkipped()
    {
        // The three UTF-8 mark bytes come before the section header and must not spoil the name
        // "[Option]".
        QCOMPARE(load("\xEF\xBB\xBF[Option]\nPort=4\n").batchSize, 4);
    }

    void readerRules()
    {
        // Lines starting with ";" or "#" are skipped, and so is a line without "=". The second
        // header, "[ Option ]", has blanks both outside and inside the brackets and still names
        // the same section, so its Buad is read, but its Port loses to the first one.
        const Settings p = load("; comment\n"
                                      "[Option]\n"
                                      "# Port=99\n"
                                      "; Port=98\n"
                                      "a line without an equals sign\n"
                                      "Port=3\n"
                                      "Port=4\n"
                                      "  [ Option ]  \n"
                                      "Port=5\n"
                                      "Buad=19200\n");
        QCOMPARE(p.batchSize, 3);   // the first of a repeated key wins
        QCOMPARE(p.baudRate, 19200);   // a repeated section adds its keys
    }

    void settingsAreReadOnlyWhenLoaded()
    {
        // Both writes go to the same path. The Settings value is read once at load time, so
        // rewriting the file afterwards leaves it unchanged.
        const QString path = writeFile("[Option]\nPort=2\n");
        const Settings before = loadSettings(path);
        writeFile("[Option]\nPort=9\n");
        QCOMPARE(before.batchSize, 2);
    }
};

// Builds a main without a GUI application. The moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
