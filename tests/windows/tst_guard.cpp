#include "AppInfo.h"
#include "FakeDialogs.h"
#include "HandlerGuard.h"

#include <QTest>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// While set, every allocation of the program fails, as when the memory is all taken.
bool g_memoryTaken = false;

// Gives the memory back once a box is about to show, as the program does when the rows
// that took it are released.
class MemoryFreeingDialogs final : public Dialogs
{
public:
    bool message(QWidget *parent, Icon icon, const QString &caption, const QString &text, Buttons buttons) override
    {
        g_memoryTaken = false;
        return boxes.message(parent, icon, caption, text, buttons);
    }
    std::optional<QString> openFileName(QWidget *parent) override { return boxes.openFileName(parent); }

    FakeDialogs boxes;
};

} // namespace

void *operator new(std::size_t size)
{
    if (g_memoryTaken)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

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

    // Memory that ran out is reported without a further allocation before the box: another
    // std::bad_alloc escaping the guard would end the program.
    void outOfMemoryShownWithoutAllocating()
    {
        MemoryFreeingDialogs dialogs;
        bool escaped = false;
        try {
            runGuarded(dialogs, nullptr, [] {
                g_memoryTaken = true;
                throw std::bad_alloc();
            });
        } catch (...) {
            escaped = true;
        }
        g_memoryTaken = false;
        QVERIFY(!escaped);
        QCOMPARE(dialogs.boxes.errors(), QStringList{QStringLiteral("内存不足，操作未能完成。")});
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
