/*
 * Loads the SQLite and MySQL table scripts from Qt resources and splits a script into separate
 * statements, working line by line.
 */
#include "Schema.h"

#include <QFile>

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    // A resource that cannot be opened gives an empty string, and statements() turns that into an
    // empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace Schema {

QString sqliteScript()
{
    return resourceText(QStringLiteral(":/kelmor/schema/sqlite.sql"));
}

QString mysqlScript()
{
    return resourceText(QStringLiteral(":/kelmor/schema/mysql.sql"));
}

QStringList statements(const QString &script)
{
    QStringList result;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        // Whole lines are kept, so a statement that spans lines keeps its line breaks, and a ';'
        // in the middle of a line does not end it: 'create table t (' followed by 'a int);'
        // becomes 'create table t (\na int)'.
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            result.append(current);
            current.clear();
        }
    }
    // A final statement with no closing ';' is still kept.
    if (!current.trimmed().isEmpty())
        result.append(current.trimmed());
    return result;
}

} // namespace Schema
