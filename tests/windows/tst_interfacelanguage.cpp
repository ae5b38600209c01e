#include "InterfaceLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// The buttons as Dialogs shows them for a prompt.
QString buttonText(QMessageBox::StandardButton button)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("删除确认"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(button)->text();
}

} // namespace

class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing is installed yet.
    void missingTranslationIsQuiet()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!useChineseInterface(*qApp, empty.path()));
        QCOMPARE(buttonText(QMessageBox::Ok), QStringLiteral("OK"));
    }

    void standardButtonsAreChinese_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << QMessageBox::Ok << QStringLiteral("确定");
        QTest::newRow("Cancel") << QMessageBox::Cancel << QStringLiteral("取消");
    }

    void standardButtonsAreChinese()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, text);
        // The environment speaks C: the Chinese comes from the translation loaded.
        QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
        QVERIFY(useChineseInterface(*qApp));
        QCOMPARE(buttonText(button), text);
    }

    void fileDialogIsChinese_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("look in") << "lookInLabel" << QStringLiteral("查找范围：");
        QTest::newRow("file name") << "fileNameLabel" << QStringLiteral("文件名称(&N)：");
        QTest::newRow("file type") << "fileTypeLabel" << QStringLiteral("文件类型：");
    }

    void fileDialogIsChinese()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QVERIFY(useChineseInterface(*qApp));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const auto *found = dialog.findChild<QLabel *>(label);
        QVERIFY(found);
        QCOMPARE(found->text(), text);
        const auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // Chinese names of months and days, but numbers as the program writes them.
    void numbersKeepTheirForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("ID") << 1234567.0 << QStringLiteral("1234567");
        QTest::newRow("fraction") << 12345.5 << QStringLiteral("12345.5");
        QTest::newRow("negative") << -2.25 << QStringLiteral("-2.25");
    }

    void numbersKeepTheirForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QVERIFY(useChineseInterface(*qApp));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().toString(value, 'g', 10), text);
        if (value == std::floor(value))
            QCOMPARE(QLocale().toString(qlonglong(value)), text);
    }
};

int main(int argc, char *argv[])
{
    // Whatever the desktop speaks, the test speaks C.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestInterfaceLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interfacelanguage.moc"
