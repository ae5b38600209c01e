#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;

// Qt's own texts (the standard buttons of the message boxes, the file dialog, the edit
// menus) in Simplified Chinese, and Chinese month and day names, whatever the desktop's
// locale. Numbers keep their plain form: no group separator, "." before the decimals.
// Returns false, quietly, when Qt's translation is not found in `directory`: Qt's texts
// then stay as Qt writes them.
bool useChineseInterface(QCoreApplication &app,
                         const QString &directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
