/*
 * Checks that useChineseInterface translates the dialogs shown by QtDialogs into Chinese, and
 * stays quiet when there is nothing to load. Each test arms whenShown before it calls a blocking
 * QtDialogs method. The polling callback then inspects the modal widget and rejects it, so the
 * call returns and the test compares what it collected. missingTranslationIsQuiet must run first,
 * before any slot has installed the translation, because later slots expect it to be in place.
 * main forces the C locale, so any Chinese text can only come from the loaded translation.
 */
#include "Dialogs.h"
#include "InterfaceLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

namespace {

// Runs `look` on the modal box or dialog that the real Dialogs shows, then closes it.
template <typename Shown>
void whenShown(const std::function<void(Shown *)> &look)
{
    // The dialog call blocks in its own event loop, so the check has to be queued before that
    // call; the timer fires inside the dialog's loop every 10 ms until a modal widget of the
    // wanted type appears.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto *shown = qobject_cast<Shown *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        // deleteLater defers destruction until control returns to the event loop, so the lambda
        // owned by this connection stays alive while it runs.
        poll->deleteLater();
        poll->stop();
        look(shown);
        // Rejecting ends the modal loop, which lets the blocking dialog call return to the test.
        shown->reject();
    });
    poll->start(10);
}

// The text of a standard button of a prompt that QtDialogs shows.
QString promptButtonText(QMessageBox::StandardButton button)
{
    // Stays as the placeholder if the box has no button of the requested kind.
    QString text = QStringLiteral("(no box)");
    whenShown<QMessageBox>([&text, button](QMessageBox *box) {
        if (QAbstractButton *shown = box->button(button))
            text = shown->text();
    });
    // message blocks until whenShown's callback rejects the box, so text is filled in by the time
    // it returns.
    QtDialogs dialogs;
    dialogs.message(nullptr, Dialogs::Icon::Information, QStringLiteral("提示"), QStringLiteral("删除确认"),
                    Dialogs::Buttons::OkCancel);
    return text;
}

} // namespace

class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing is installed yet.
    void missingTranslationIsQuiet()
    {
        // An empty directory holds no translation files, so loading must fail.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // Static because a captureless lambda is needed for conversion to a QtMessageHandler
        // function pointer.
        static QStringList said;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { said.append(text); });
        const bool loaded = useChineseInterface(*qApp, empty.path());
        // The previous handler is restored before the checks, so test failures are reported
        // normally.
        qInstallMessageHandler(previous);
        QVERIFY(!loaded);
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        // With nothing installed, the standard button keeps its English caption.
        QCOMPARE(promptButtonText(QMessageBox::Ok), QStringLiteral("OK"));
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
        QCOMPARE(promptButtonText(button), text);
    }

    void fileDialogIsChinese_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Object names of labels inside QFileDialog; rows with an empty name search the dialog's
        // button box instead.
        QTest::newRow("look in") << "lookInLabel" << QStringLiteral("查找范围：");
        QTest::newRow("file name") << "fileNameLabel" << QStringLiteral("文件名称(&N)：");
        QTest::newRow("file type") << "fileTypeLabel" << QStringLiteral("文件类型：");
        QTest::newRow("open") << "" << QStringLiteral("打开(&O)");
        QTest::newRow("cancel") << "" << QStringLiteral("取消");
    }

    // The import's dialog, as QtDialogs shows it.
    void fileDialogIsChinese()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QVERIFY(useChineseInterface(*qApp));
        QStringList texts;
        whenShown<QFileDialog>([&texts, label](QFileDialog *dialog) {
            if (!label.isEmpty()) {
                if (const auto *found = dialog->findChild<QLabel *>(label))
                    texts.append(found->text());
                return;
            }
            if (const auto *box = dialog->findChild<QDialogButtonBox *>()) {
                for (const QAbstractButton *button : box->buttons())
                    texts.append(button->text());
            }
        });
        QtDialogs dialogs;
        // The dialog is rejected, so no file name comes back.
        QCOMPARE(dialogs.openFileName(nullptr), std::nullopt);
        // On failure, prints every text that was collected, joined with '|'.
        QVERIFY2(texts.contains(text), qPrintable(texts.join(u'|')));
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
        // Loading the translation also makes Chinese the default locale.
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        // The expected texts have no group separator, for example 1234567 rather than 1,234,567,
        // and 10 significant digits are enough for every row.
        QCOMPARE(QLocale().toString(value, 'g', 10), text);
        // Only whole values, such as 1234567.0, are also checked through the integer overload;
        // 12345.5 and -2.25 skip this step.
        if (value == std::floor(value))
            QCOMPARE(QLocale().toString(qlonglong(value)), text);
    }
};

int main(int argc, char *argv[])
{
    // Whatever the desktop speaks, the test speaks C.
    qputenv("LC_ALL", "C");
    // Set before QApplication is constructed, so the system locale reads C.
    qputenv("LANG", "C");
    // LANGUAGE can override LANG for message lookup, so it is removed.
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestInterfaceLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interfacelanguage.moc"
