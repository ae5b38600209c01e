#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool useChineseInterface(QCoreApplication &app, const QString &directory)
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // The grids show IDs and counts as the database holds them: 12345, not 12,345.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);

    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), directory)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
