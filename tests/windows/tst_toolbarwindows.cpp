#include "ConnectionEvents.h"
#include "MainWindowFixture.h"
#include "ProgramWindows.h"

#include <QApplication>
#include <QPointer>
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
    void initTestCase_data() { TestDatabase::addEngineRows(); }
    void init() { m_f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_f.reset(); }

    void eachButtonShowsItsWindowModally_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("channels") << "ToolButton4" << "frmContent" << "发送内容设置";
        QTest::newRow("customers") << "ToolButton5" << "frmCustomer" << "客户信息";
        QTest::newRow("history") << "ToolButton6" << "frmMobile" << "接收发送明细";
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
            QToolButton *stop = m_f->button(QStringLiteral("ToolButton2"));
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
        QToolButton *stop = m_f->button(QStringLiteral("ToolButton2"));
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
        QPointer<QWidget> first = openAndClose(QStringLiteral("ToolButton4"), remember);
        QVERIFY(first.isNull());
        // A marker on the first instance must not be seen on the second.
        QPointer<QWidget> second = openAndClose(QStringLiteral("ToolButton4"), [&](QWidget *w) {
            QVERIFY(!w->property("kelmorSeen").isValid());
            w->setProperty("kelmorSeen", true);
            remember(w);
        });
        QVERIFY(second.isNull());
        QCOMPARE(seen.size(), 2);
    }

    // The nested event loop of a shown window keeps the gateway's timers running.
    void queueIsSentWhileAWindowIsShown()
    {
        startClean();
        QVERIFY(m_f->queue(QStringLiteral("13800138000"), QStringLiteral("while shown")) > 0);
        int sentWhileShown = -1;
        openAndClose(QStringLiteral("ToolButton6"), [&](QWidget *) {
            QTRY_COMPARE_WITH_TIMEOUT(m_f->db->count(QStringLiteral("sendHis")), 1, 5000);
            sentWhileShown = m_f->db->count(QStringLiteral("sendHis"));
        });
        QCOMPARE(sentWhileShown, 1);
        QCOMPARE(m_f->modems.callsNamed(QStringLiteral("Sms_Send")).size(), 1);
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
        QCOMPARE(windows.customers.objectName(), QStringLiteral("frmCustomer"));
        QCOMPARE(windows.history.objectName(), QStringLiteral("frmMobile"));
        QCOMPARE(windows.channels.objectName(), QStringLiteral("frmContent"));
        QCOMPARE(events.events, QStringList());
        QVERIFY(m_f->dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestToolBarWindows)
#include "tst_toolbarwindows.moc"
