#include "AppInfo.h"
#include "FakeDialogs.h"
#include "HandlerGuard.h"

#include <QTest>
#include <stdexcept>

class TestGuard : public QObject
{
    Q_OBJECT

private slots:
    void escapingErrorShowsDefaultBoxOnce()
    {
        FakeDialogs dialogs;
        bool after = false;
        runGuarded(dialogs, nullptr, [&] {
            throw std::runtime_error("数据库连接失败");
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(dialogs.shown.size(), 1);
        const FakeDialogs::Shown box = dialogs.shown.first();
        QCOMPARE(box.icon, Dialogs::Icon::Critical);
        QCOMPARE(box.caption, AppInfo::title);
        QCOMPARE(box.caption, QStringLiteral("KelmorV2.0"));
        QCOMPARE(box.text, QStringLiteral("数据库连接失败"));
        QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    }

    void unknownErrorIsShownToo()
    {
        FakeDialogs dialogs;
        runGuarded(dialogs, nullptr, [] { throw 42; });
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("未知错误")});
    }

    void successShowsNothing()
    {
        FakeDialogs dialogs;
        int runs = 0;
        runGuarded(dialogs, nullptr, [&] { ++runs; });
        QCOMPARE(runs, 1);
        QVERIFY(dialogs.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuard)
#include "tst_guard.moc"
