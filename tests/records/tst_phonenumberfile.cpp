/*
 * Tests the parser that turns the raw bytes of a phone-number file into items, and the filter that
 * keeps the items reading as decimal numbers. The items rows pin down the splitting rules:
 * semicolons, blanks and each style of line end separate items, quotes group them, a byte-order
 * mark picks the encoding, and a NUL or Ctrl-Z ends the text early. parsePhoneNumberFile fills
 * items, holdsText and error from bytes, customerNumbers keeps the items that pass as numbers, and
 * isDecimalNumber is checked item by item on its own. readPhoneNumberFile starts from a path and
 * reports an unreadable one in error.
 */
#include "PhoneNumberFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPhoneNumberFile : public QObject
{
    Q_OBJECT

private slots:
    // In each row the file's bytes give the raw items parsePhoneNumberFile must return and the
    // numbers customerNumbers must keep from them; empty, text and non-numeric items are dropped
    // only at that second step.
    void items_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("items");
        QTest::addColumn<QStringList>("numbers");

        QTest::newRow("semicolons") << QByteArray("13800138000;13900139000")
                                    << QByteArrayList{"13800138000", "13900139000"}
                                    << QStringList{"13800138000", "13900139000"};
        // A ; as the last byte leaves one empty item after it.
        QTest::newRow("final semicolon gives an empty item") << QByteArray("111;222;")
                                                             << QByteArrayList{"111", "222", ""}
                                                             << QStringList{"111", "222"};
        // Blanks and a tab between two semicolons add nothing, so exactly one empty item lies
        // between them.
        QTest::newRow("two semicolons with blanks between") << QByteArray("111; \t;222")
                                                            << QByteArrayList{"111", "", "222"}
                                                            << QStringList{"111", "222"};
        // Runs of blanks and tabs separate like one separator, and blanks at either end make no
        // item.
        QTest::newRow("blanks and tabs") << QByteArray("  111 222\t\t333  ")
                                         << QByteArrayList{"111", "222", "333"}
                                         << QStringList{"111", "222", "333"};
        QTest::newRow("one number per line, LF") << QByteArray("111\n222\n333\n")
                                                 << QByteArrayList{"111", "222", "333"}
                                                 << QStringList{"111", "222", "333"};
        QTest::newRow("one number per line, CR LF") << QByteArray("111\r\n222\r\n333")
                                                    << QByteArrayList{"111", "222", "333"}
                                                    << QStringList{"111", "222", "333"};
        // A ; followed by a line end and a further item makes no empty item, while the closing
        // ;\r\n still leaves one, as a ; at the end of the file does.
        QTest::newRow("semicolon at each line end") << QByteArray("111;\r\n222;\r\n")
                                                    << QByteArrayList{"111", "222", ""}
                                                    << QStringList{"111", "222"};
        // Empty lines, even several in a row, add no items.
        QTest::newRow("empty lines") << QByteArray("\n\n111\n\n\n222\n\n")
                                     << QByteArrayList{"111", "222"}
                                     << QStringList{"111", "222"};
        // A CR alone is a line end too.
        QTest::newRow("one number per line, CR alone") << QByteArray("110\r120\r13877777771\r")
                                                       << QByteArrayList{"110", "120", "13877777771"}
                                                       << QStringList{"110", "120", "13877777771"};
        QTest::newRow("CR alone between items") << QByteArray("111\r222;333\r")
                                                << QByteArrayList{"111", "222", "333"}
                                                << QStringList{"111", "222", "333"};
        // Mixed line ends, CR then CR LF or LF then CR, add no empty items.
        QTest::newRow("line ends mixed") << QByteArray("111\r\r\n222\n\r333")
                                         << QByteArrayList{"111", "222", "333"}
                                         << QStringList{"111", "222", "333"};
        // Ctrl-Z at the start of a line ends the file, so 999 and 222 are lost.
        QTest::newRow("Ctrl-Z after a CR ends the file") << QByteArray("111\r\x1a" "999\r222")
                                                         << QByteArrayList{"111"}
                                                         << QStringList{"111"};
        // FF FE selects little-endian UTF-16; the length, 20 here, is given because the bytes hold
        // NULs. The items come back with one byte per digit.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" "1\0" "1\0" "0\0" "\r\0\n\0" "1\0" "2\0" ";\0" "3\0", 20)
                                   << QByteArrayList{"110", "12", "3"}
                                   << QStringList{"110", "12", "3"};
        // FE FF selects big-endian UTF-16; the literals are split so each character's NUL comes
        // before it, and the pieces add up to 10 bytes.
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF" "\0" "1\0" "1\0" "\r\0" "2", 10)
                                   << QByteArrayList{"11", "2"}
                                   << QStringList{"11", "2"};
        // A non-ASCII UTF-16 unit comes back as a three-byte item, which is no number.
        QTest::newRow("UTF-16 Chinese beside a number") << QByteArray("\xFF\xFE" "\x35\x75" ";\0" "9\0", 8)
                                                        << QByteArrayList{"\xe7\x94\xb5", "9"}
                                                        << QStringList{"9"};
        // A NUL unit ends the text in UTF-16 as well, so 2 is dropped.
        QTest::newRow("UTF-16 NUL ends the text") << QByteArray("\xFF\xFE" "1\0" "\0\0" "2\0", 8)
                                                  << QByteArrayList{"1"}
                                                  << QStringList{"1"};
        QTest::newRow("quoted") << QByteArray("\"111\";\"222\"")
                                << QByteArrayList{"111", "222"}
                                << QStringList{"111", "222"};
        // Blanks inside quotes are kept, and the item still passes as a number because spaces
        // around one are allowed.
        QTest::newRow("quoted with blanks around the number") << QByteArray("\" 111 \"")
                                                              << QByteArrayList{" 111 "}
                                                              << QStringList{" 111 "};
        // A ; between quotes belongs to the item, which then fails as a number.
        QTest::newRow("semicolon inside quotes") << QByteArray("\"111;222\";333")
                                                 << QByteArrayList{"111;222", "333"}
                                                 << QStringList{"333"};
        // A doubled quote inside quotes gives one quote, and "" alone gives an empty item; neither
        // is a number.
        QTest::newRow("doubled quote") << QByteArray("\"a\"\"b\";\"\"")
                                       << QByteArrayList{"a\"b", ""}
                                       << QStringList{};
        // A closing quote ends the item even with no separator after it.
        QTest::newRow("item right after a closing quote") << QByteArray("\"111\"222")
                                                          << QByteArrayList{"111", "222"}
                                                          << QStringList{"111", "222"};
        // A quote inside an unquoted item is an ordinary byte.
        QTest::newRow("quote inside an unquoted item") << QByteArray("11\"1;222")
                                                       << QByteArrayList{"11\"1", "222"}
                                                       << QStringList{"222"};
        // A quote that is never closed runs to the end of the file.
        QTest::newRow("unclosed quote takes the rest") << QByteArray("111;\"222")
                                                       << QByteArrayList{"111", "222"}
                                                       << QStringList{"111", "222"};
        // The open quote swallows the ;, the blank and the LF, leaving one item that is no number.
        QTest::newRow("unclosed quote over separators") << QByteArray("\"111; 222\n333")
                                                        << QByteArrayList{"111; 222\n333"}
                                                        << QStringList{};
        // Sign, decimal point and exponent forms all pass, including 4e, 5. and .6.
        QTest::newRow("signs, decimals, exponents") << QByteArray("+8613800138000;-5;1.5;2e10;3E-4;4e;5.;.6")
                                                    << QByteArrayList{"+8613800138000", "-5", "1.5", "2e10", "3E-4",
                                                                      "4e", "5.", ".6"}
                                                    << QStringList{"+8613800138000", "-5", "1.5", "2e10", "3E-4",
                                                                   "4e", "5.", ".6"};
        // An exponent of 500 is too large, 499 is not.
        QTest::newRow("exponent 499 and 500") << QByteArray("1e499;1e500")
                                              << QByteArrayList{"1e499", "1e500"}
                                              << QStringList{"1e499"};
        // Dashes, brackets and letters make an item fail, so such formatted numbers are dropped.
        QTest::newRow("dashes, brackets and words") << QByteArray("138-0013-8000;(010)12345678;phone;111")
                                                    << QByteArrayList{"138-0013-8000", "(010)12345678", "phone",
                                                                      "111"}
                                                    << QStringList{"111"};
        // Bytes outside ASCII in a file without a UTF-16 mark stay unchanged in their item.
        QTest::newRow("Chinese text beside a number") << QByteArray("\xd5\xc5\xc8\xfd;111")
                                                      << QByteArrayList{"\xd5\xc5\xc8\xfd", "111"}
                                                      << QStringList{"111"};
        // A UTF-8 byte-order mark at the start is dropped before splitting.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "111;222")
                                         << QByteArrayList{"111", "222"}
                                         << QStringList{"111", "222"};
        // The same bytes later are part of the item, which then fails.
        QTest::newRow("byte-order mark later is no separator") << QByteArray("111;\xEF\xBB\xBF" "222")
                                                               << QByteArrayList{"111", "\xEF\xBB\xBF" "222"}
                                                               << QStringList{"111"};
        // The database refuses the second copy; the window skips it silently.
        QTest::newRow("a number twice stays twice") << QByteArray("111;222;111")
                                                    << QByteArrayList{"111", "222", "111"}
                                                    << QStringList{"111", "222", "111"};
        // An empty file gives no items and no error.
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{} << QStringList{};
        QTest::newRow("only blanks and line ends") << QByteArray(" \t\r\n \n") << QByteArrayList{} << QStringList{};
        // Two semicolons give three empty items: before, between and after them.
        QTest::newRow("only separators") << QByteArray(";;") << QByteArrayList{"", "", ""} << QStringList{};
        // Mid-line, Ctrl-Z drops only the rest of its line, ;999 here, and reading goes on with
        // the next line.
        QTest::newRow("Ctrl-Z ends its line") << QByteArray("111\x1a;999\n222")
                                              << QByteArrayList{"111", "222"}
                                              << QStringList{"111", "222"};
        // Right after an LF, Ctrl-Z ends the whole file.
        QTest::newRow("Ctrl-Z at a line start ends the file") << QByteArray("111\n\x1a" "999\n222")
                                                              << QByteArrayList{"111"}
                                                              << QStringList{"111"};
        // Built by appending '\0' because the QByteArray constructor from a C string stops at the
        // first NUL; that NUL ends the text, and 2 before it is still an item.
        QTest::newRow("NUL ends the text") << QByteArray("111;2") + '\0' + "22;333\n444"
                                           << QByteArrayList{"111", "2"}
                                           << QStringList{"111", "2"};
        // The NUL ends the text inside an open quote, and the quoted part read so far, 11, is
        // kept.
        QTest::newRow("NUL inside quotes") << QByteArray("\"11") + '\0' + "1\";222"
                                           << QByteArrayList{"11"}
                                           << QStringList{"11"};
    }

    void items()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, items);
        QFETCH(QStringList, numbers);
        // Every row must parse without setting error.
        const PhoneNumberFile parsed = parsePhoneNumberFile(file);
        QCOMPARE(parsed.items, items);
        QCOMPARE(customerNumbers(parsed.items), numbers);
        QVERIFY(parsed.error.isEmpty());
    }

    // A file with nothing but line ends changes nothing; one of blanks or ";" still counts as text.
    void holdsText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("holdsText");

        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("line ends") << QByteArray("\r\n\n\r") << false;
        // A byte-order mark is not text, so together with a line end the file still holds none.
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF\n") << false;
        // Ctrl-Z as the first byte ends the file before any text.
        QTest::newRow("Ctrl-Z first") << QByteArray("\x1a" "111") << false;
        QTest::newRow("a blank") << QByteArray("\n \n") << true;
        QTest::newRow("a semicolon") << QByteArray(";") << true;
        QTest::newRow("a number") << QByteArray("111") << true;
        // Line ends in UTF-16 count as no text either.
        QTest::newRow("UTF-16 line ends") << QByteArray("\xFF\xFE\r\0\n\0", 6) << false;
        QTest::newRow("UTF-16 number") << QByteArray("\xFF\xFE" "1\0", 4) << true;
    }

    void holdsText()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, holdsText);
        QCOMPARE(parsePhoneNumberFile(file).holdsText, holdsText);
    }

    // The rows show the accepted form: optional spaces, one sign right before the digits, digits
    // with at most one point and at least one digit, then an optional e or E with sign and digits
    // whose size is below 500.
    void numberTest_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("passes");

        QTest::newRow("digits") << QByteArray("13800138000") << true;
        QTest::newRow("plus") << QByteArray("+86") << true;
        QTest::newRow("minus") << QByteArray("-86") << true;
        QTest::newRow("blanks around") << QByteArray("  86  ") << true;
        QTest::newRow("blank after the sign") << QByteArray("+ 86") << false;
        // Spaces around the number are allowed, a tab is not.
        QTest::newRow("tab around") << QByteArray("86\t") << false;
        QTest::newRow("decimal") << QByteArray("8.6") << true;
        QTest::newRow("comma as separator") << QByteArray("8,6") << false;
        QTest::newRow("two separators") << QByteArray("8.6.1") << false;
        // A point, with or without a sign or exponent, is no number without a digit.
        QTest::newRow("separator alone") << QByteArray(".") << false;
        QTest::newRow("signed separator") << QByteArray("-.") << false;
        QTest::newRow("separator with exponent") << QByteArray(".e5") << false;
        QTest::newRow("sign alone") << QByteArray("+") << false;
        QTest::newRow("two signs") << QByteArray("+-1") << false;
        QTest::newRow("exponent alone") << QByteArray("e5") << false;
        QTest::newRow("exponent 499") << QByteArray("1E499") << true;
        QTest::newRow("exponent -499") << QByteArray("1E-499") << true;
        QTest::newRow("exponent 500") << QByteArray("1E500") << false;
        QTest::newRow("exponent -500") << QByteArray("1e-500") << false;
        // Leading zeros do not count, so 000499 is 499 and passes.
        QTest::newRow("exponent with leading zeros") << QByteArray("1e000499") << true;
        // 4990 reaches 500 and fails, so the exponent is judged by its whole value, not by its
        // first digits.
        QTest::newRow("exponent passing 500 on the way") << QByteArray("1e4990") << false;
        // An exponent with no digits, even after its sign, still passes.
        QTest::newRow("exponent without digits") << QByteArray("1e") << true;
        QTest::newRow("exponent sign without digits") << QByteArray("1e+") << true;
        QTest::newRow("two exponents") << QByteArray("1e2e3") << false;
        QTest::newRow("letter after") << QByteArray("86x") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blanks only") << QByteArray("   ") << false;
    }

    void numberTest()
    {
        QFETCH(QByteArray, item);
        QFETCH(bool, passes);
        QCOMPARE(isDecimalNumber(item), passes);
    }

    // Writes CR LF line ends and a semicolon to a real file, so reading from a path must split
    // them as the byte parser does.
    void readsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("numbers.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("111\r\n222;333\r\n");
        file.close();

        const PhoneNumberFile read = readPhoneNumberFile(path);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.items, (QByteArrayList{"111", "222", "333"}));
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing") << QStringLiteral("missing.txt") << QStringLiteral("文件不存在");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("这是一个文件夹");
    }

    // The folder is made in every row, so the folder row names a directory and the missing row a
    // path that does not exist. The message must start with a fixed prefix, name the full path in
    // curly quotes followed by a full-width colon, and end with the row's reason.
    void unreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(name);

        const PhoneNumberFile read = readPhoneNumberFile(path);
        QVERIFY2(read.error.startsWith(QStringLiteral("无法")) && read.error.contains(QStringLiteral("文件“%1”：").arg(path))
                     && read.error.endsWith(reason),
                 qPrintable(read.error));
        // A failed read leaves no items and holdsText false.
        QVERIFY(read.items.isEmpty());
        QVERIFY(!read.holdsText);
    }
};

// Runs the slots with a core application only, as nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPhoneNumberFile)
#include "tst_phonenumberfile.moc"
