#include "ConnectionEvents.h"
#include "MainWindowFixture.h"
#include "ProgramWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using Engine = TestDatabase::Engine;

// The toolbar's three record-window buttons, and the record windows program start makes.
class TestToolBarWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_f;

    void startClean()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_f->startClean(engine), qPrintable(m_f->errorText()));
    }

    // Clicks `button`; while the modal window it opens is shown, runs `whileShown` on it,
    // then closes it. Returns the window as it was (gone by then).
    QPointer<QWidget> openAndClose(const QString &button, const std::function<void(QWidget *)> &whileShown = {})
    {
        QPointer<QWidget> shown;
        QTimer::singleShot(0, [&] {
            shown = QApplication::activeModalWidget();
            if (!shown) {
                qWarning("no modal window is shown");
                return;
            }
            if (whileShown)
                whileShown(shown);
            shown->close();
        });
        if (!m_f->click(button))
            return {};
        return shown;
    }

private slots:
    void initTestCase_data() { TestDatabase::addEngineRows({Engine::SQLite, Engine::MariaDB, Engine::ODBC}); }
    void init() { m_f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_f.reset(); }

    void eachButtonShowsItsWindowModally_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("channels") << "channelsButton" << "ChannelWindow" << "发送内容设置";
        QTest::newRow("customers") << "customersButton" << "CustomerWindow" << "客户信息";
        QTest::newRow("history") << "historyButton" << "HistoryWindow" << "接收发送明细";
    }

    void eachButtonShowsItsWindowModally()
    {
        QFETCH(QString, button);
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        startClean();
        QString name, title;
        bool modal = false, mainBlocked = false, ownerless = false, closeBoxOnly = false;
        const QPointer<QWidget> window = openAndClose(button, [&](QWidget *w) {
            name = w->objectName();
            title = w->windowTitle();
            modal = w->isModal() && w->windowModality() == Qt::ApplicationModal;
            ownerless = w->parentWidget() == nullptr;
            closeBoxOnly = !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                && (w->windowFlags() & Qt::WindowCloseButtonHint);
            // The main window takes no input while the record window is shown: a click on Stop,
            // given to the main window as the window system gives it, does nothing.
            QToolButton *stop = m_f->button(QStringLiteral("stopButton"));
            QTest::mouseClick(m_f->window()->windowHandle(), Qt::LeftButton, {},
                              stop->mapTo(m_f->window(), stop->rect().center()));
            mainBlocked = QApplication::activeModalWidget() == w && m_f->timerOn("Timer1");
        });
        QCOMPARE(name, objectName);
        QCOMPARE(title, caption);
        QVERIFY(modal);
        QVERIFY(mainBlocked);
        QVERIFY(ownerless);
        QVERIFY(closeBoxOnly);
        QVERIFY2(window.isNull(), "the window is released after its showing");
        QVERIFY(m_f->dialogs.shown.isEmpty());
        // The same click reaches Stop once no record window is shown.
        QToolButton *stop = m_f->button(QStringLiteral("stopButton"));
        QTest::mouseClick(m_f->window()->windowHandle(), Qt::LeftButton, {},
                          stop->mapTo(m_f->window(), stop->rect().center()));
        QVERIFY(!m_f->timerOn("Timer1"));
    }

    // Each click makes a window of its own: the second is not the first shown again.
    void twoClicksShowTwoWindows()
    {
        startClean();
        QList<QWidget *> seen;
        const auto remember = [&](QWidget *w) { seen.append(w); };
        QPointer<QWidget> first = openAndClose(QStringLiteral("channelsButton"), remember);
        QVERIFY(first.isNull());
        // A marker on the first instance must not be seen on the second.
        QPointer<QWidget> second = openAndClose(QStringLiteral("channelsButton"), [&](QWidget *w) {
            QVERIFY(!w->property("kelmorSeen").isValid());
            w->setProperty("kelmorSeen", true);
            remember(w);
        });
        QVERIFY(second.isNull());
        QCOMPARE(seen.size(), 2);
    }

    // Each click loads the channel window afresh: a channel added between two clicks shows
    // in the second window, a number typed into the first does not.
    void twoClicksShowFreshlyLoadedChannelWindows()
    {
        startClean();
        QVERIFY(m_f->addChannel(1, QStringLiteral("启用"), QStringLiteral("first"), QStringLiteral("10086")));
        const auto grid = [](QWidget *w) { return w->findChild<QTableView *>(QStringLiteral("channelGrid")); };
        const auto mobile = [](QWidget *w) { return w->findChild<QLineEdit *>(QStringLiteral("edtMobile")); };
        int firstRows = -1, secondRows = -1;
        QString secondNumber;
        openAndClose(QStringLiteral("channelsButton"), [&](QWidget *w) {
            firstRows = grid(w)->model()->rowCount();
            mobile(w)->setText(QStringLiteral("typed"));
        });
        QVERIFY(m_f->addChannel(2, QStringLiteral("禁用"), QStringLiteral("second"), QStringLiteral("10010")));
        openAndClose(QStringLiteral("channelsButton"), [&](QWidget *w) {
            secondRows = grid(w)->model()->rowCount();
            secondNumber = mobile(w)->text();
        });
        QCOMPARE(firstRows, 1);
        QCOMPARE(secondRows, 2);
        QCOMPARE(secondNumber, QStringLiteral("10086"));
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }

    void queueIsSentWhileAWindowIsShown_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("listedRow");   // an insert of one row of the window's list
        QTest::newRow("channels") << "channelsButton"
                                  << "insert into content (Content, Port, IsStop, Tel) values ('t', 9, '禁用', ?)";
        QTest::newRow("customers") << "customersButton" << "insert into customer (CustomerTel, GroupName) values (?, '0')";
        QTest::newRow("history") << "historyButton"
                                 << "insert into sendHis (ID, ReceMobile, SendTime, SendCount) "
                                    "values (0, ?, '2014-02-24 09:00:00', 0)";
    }

    // The nested event loop of a shown window keeps the gateway's timers running, and a
    // long list the window shows holds nothing on the shared connection: a message that
    // another program queues meanwhile is seen and sent.
    void queueIsSentWhileAWindowIsShown()
    {
        QFETCH(QString, button);
        QFETCH(QString, listedRow);
        startClean();
        QVERIFY(m_f->db->raw().transaction());
        for (int i = 0; i < 1000; ++i)
            QVERIFY2(m_f->db->exec(listedRow, {QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))}),
                     qPrintable(m_f->db->lastErrorText()));
        QVERIFY(m_f->db->raw().commit());
        int sentWhileShown = -1;
        openAndClose(button, [&](QWidget *) {
            // The second message comes after the sender has run its batch statement on the
            // connection the window keeps open: that statement is run again, not prepared anew.
            for (const QString &text : {QStringLiteral("while shown"), QStringLiteral("still shown")}) {
                QVERIFY(m_f->queue(QStringLiteral("13800138000"), text) > 0);
                QTRY_COMPARE_WITH_TIMEOUT(m_f->db->count(QStringLiteral("send")), 0, 5000);
            }
            sentWhileShown = m_f->modems.callsNamed(QStringLiteral("Sms_Send")).size();
        });
        QCOMPARE(m_f->dialogs.errors(), QStringList());
        QCOMPARE(sentWhileShown, 2);
    }

    // Program start's three record windows stay hidden and touch no database.
    void programStartRecordWindowsStayHidden()
    {
        QFETCH_GLOBAL(Engine, engine);
        QVERIFY2(m_f->prepareDatabases(engine), qPrintable(m_f->errorText()));
        Gateway gateway(m_f->modems, m_f->programDirectory());
        ConnectionEvents events(gateway.mainConnection());
        ProgramWindows windows(gateway, m_f->dialogs);
        windows.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.main));
        for (QWidget *w : {static_cast<QWidget *>(&windows.customers), static_cast<QWidget *>(&windows.history),
                           static_cast<QWidget *>(&windows.channels)})
            QVERIFY(!w->isVisible());
        QCOMPARE(windows.customers.objectName(), QStringLiteral("CustomerWindow"));
        QCOMPARE(windows.history.objectName(), QStringLiteral("HistoryWindow"));
        QCOMPARE(windows.channels.objectName(), QStringLiteral("ChannelWindow"));
        QCOMPARE(events.events, QStringList());
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestToolBarWindows)
#include "tst_toolbarwindows.moc"
