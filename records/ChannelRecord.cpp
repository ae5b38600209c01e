#include "ChannelRecord.h"

#include "Query.h"

namespace ChannelRecord {

namespace {

void bindValues(Query &command, const Values &values)
{
    command.addParameter(values.content);
    command.addParameter(values.port);
    command.addParameter(values.isStop);
    command.addParameter(values.tel);
}

} // namespace

void insertChannel(Query &command, const Values &values)
{
    command.setSql(QStringLiteral("insert into content (Content, Port, IsStop, Tel) values (?, ?, ?, ?)"));
    bindValues(command, values);
    command.execSql();
}

void updateChannel(Query &command, const Values &values, const QString &key)
{
    command.setSql(QStringLiteral("update content set Content=?, Port=?, IsStop=?, Tel=? where ID=?"));
    bindValues(command, values);
    command.addParameter(keyParameter(key));
    command.execSql();
}

void deleteChannel(Query &command, const QString &key)
{
    command.execSql(QStringLiteral("delete from content where ID=?"), {keyParameter(key)});
}

// Not the empty text: MariaDB reads '' as 0 against an integer column, and in strict mode an
// update or delete may refuse it outright. NULL equals no ID on every engine.
QVariant keyParameter(const QString &key)
{
    bool ok = false;
    const qlonglong id = key.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

int portPosition(qint64 port)
{
    return port >= 1 && port <= PortCount ? int(port - 1) : -1;
}

int storedPort(int position)
{
    return position + 1;
}

int statePosition(const QString &isStop)
{
    return isStop == Enabled ? 0 : 1;
}

QString withCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString lengthCaption(const QString &storedText)
{
    // Characters, not UTF-16 units: a character outside the BMP counts once too.
    qsizetype characters = 0;
    for (qsizetype i = 0; i < storedText.size(); ++i) {
        if (!(storedText.at(i).isLowSurrogate() && i > 0 && storedText.at(i - 1).isHighSurrogate()))
            ++characters;
    }
    return QStringLiteral("当前：%1个字").arg(characters);
}

} // namespace ChannelRecord
