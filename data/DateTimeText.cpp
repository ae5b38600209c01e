#include "DateTimeText.h"

namespace DateTimeText {

QString toText(const QDateTime &value)
{
    return value.time().msec() == 0 ? value.toString(Format) : value.toString(Format + QStringLiteral(".zzz"));
}

QDateTime fromText(const QString &text)
{
    static const QString forms[] = {Format,
                                    Format + QStringLiteral(".zzz"),
                                    QStringLiteral("yyyy-MM-dd HH:mm"),
                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                    QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
                                    DateFormat};
    for (const QString &form : forms) {
        const QDateTime value = QDateTime::fromString(text, form);
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace DateTimeText
