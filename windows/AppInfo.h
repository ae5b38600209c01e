#pragma once

#include <QString>

namespace AppInfo {
// The application title: task-bar button and the default error box's caption.
inline const QString title = QStringLiteral("KelmorV2.0");
}
