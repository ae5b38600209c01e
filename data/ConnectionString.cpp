/*
 * Parses ADO-like "key=value;…" connection strings into ordered entries, settles the engine from
 * Provider and checks the keys before any accessor is used. parse() runs parseEntries() to split
 * and unquote, reads Provider through engineOf(), then checkKeys() rejects repeated settings and
 * keys the engine does not know, and checkRequiredKeys() demands the engine's essential keys.
 * Accessors look keys up without regard to case or blank runs. odbcString(), odbcPassword() and
 * redacted() rebuild strings in ODBC brace quoting, and secrets() lists password values for
 * masking.
 */
#include "ConnectionString.h"

#include "DatabaseError.h"

#include <QRegularExpression>

namespace {

// Keys compare without regard to case or to how blanks run inside them ("user  id").
QString normalKey(const QString &key)
{
    // simplified() trims and collapses inner blanks: "  User   ID " gives "user id".
    return key.simplified().toLower();
}

bool isOneOf(const QString &key, std::initializer_list<const char *> names)
{
    const QString k = normalKey(key);
    for (const char *name : names) {
        if (k == QLatin1String(name))
            return true;
    }
    return false;
}

// ADO keys that mean nothing here and are accepted so that strings carried over still work.
bool isIgnoredKey(const QString &key)
{
    // Such keys pass checkKeys() and are left out of odbcString(), but redacted() still shows
    // them.
    return isOneOf(key, {"persist security info", "mode"});
}

// Names of the same setting; one string may give only one of them.
const QList<QList<const char *>> &keyGroups()
{
    // The first name of each group stands for the whole group in groupOf().
    static const QList<QList<const char *>> groups = {
        {"server", "host", "data source"},
        {"database", "initial catalog"},
        {"user id", "uid", "user"},
        {"password", "pwd"},
    };
    return groups;
}

// Under MariaDB "Host" and "Server" both map to "server", so giving both is a repeat; other
// engines use the normalized key itself, so ODBC may take "UID" beside "User ID".
QString groupOf(const QString &key, ConnectionString::Engine engine)
{
    const QString k = normalKey(key);
    if (engine == ConnectionString::Engine::MariaDB) {
        for (const auto &group : keyGroups()) {
            for (const char *name : group) {
                if (k == QLatin1String(name))
                    return QLatin1String(group.first());
            }
        }
    }
    return k;
}

ConnectionString::Engine engineOf(const QString &provider, int position)
{
    // ADO strings often carry a version suffix: "MSDASQL.1".
    static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
    // Example: " MSDASQL.1 " becomes "msdasql" and so ODBC; only a trailing dot-and-digits suffix
    // is removed.
    QString name = provider.trimmed().toLower();
    name.remove(version);
    if (name == u"sqlite" || name == u"sqlite3")
        return ConnectionString::Engine::SQLite;
    if (name == u"mariadb" || name == u"mysql")
        return ConnectionString::Engine::MariaDB;
    if (name == u"odbc" || name == u"msdasql")
        return ConnectionString::Engine::ODBC;
    throw DatabaseError(QStringLiteral("连接字符串第%1项的Provider无法识别"
                                       "（可用的有：SQLite、MariaDB、MySQL、ODBC、MSDASQL）。")
                            .arg(position));
}

// Reads a quoted value starting at text[pos] (the opening quote); returns the value and
// leaves pos after the closing quote. A doubled closing quote stands for itself.
QString readQuoted(const QString &text, qsizetype &pos, int position)
{
    const QChar open = text.at(pos);
    // A brace closes with "}", a quote with the same quote. Examples: 'it''s' reads as it's,
    // {a}}b} as a}b.
    const QChar close = open == u'{' ? QChar(u'}') : open;
    QString value;
    for (++pos; pos < text.size(); ++pos) {
        if (text.at(pos) != close) {
            value.append(text.at(pos));
        } else if (pos + 1 < text.size() && text.at(pos + 1) == close) {
            value.append(close);
            ++pos;
        } else {
            ++pos;
            return value;
        }
    }
    // Reached when the text ends before an undoubled closing quote.
    throw DatabaseError(QStringLiteral("连接字符串第%1项的值缺少结尾的引号%2。")
                            .arg(position)
                            .arg(close));
}

// Reads the value starting at text[pos], quoted or not, and leaves pos after its ";".
QString readValue(const QString &text, qsizetype &pos, int position)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    // Quoted values keep their inner blanks and may hold ";".
    if (pos < text.size() && (text.at(pos) == u'"' || text.at(pos) == u'\'' || text.at(pos) == u'{')) {
        const QString value = readQuoted(text, pos, position);
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        // Only blanks may follow the closing quote before ";" or the end.
        if (pos < text.size() && text.at(pos) != u';')
            throw DatabaseError(QStringLiteral("连接字符串第%1项在加引号的值后面还有文字。")
                                    .arg(position));
        // At the end of the text this puts pos one past its size, which still ends the caller's
        // loop.
        ++pos;
        return value;
    }
    // An unquoted value runs to the next ";" and is trimmed, so it can hold neither ";" nor outer
    // blanks.
    const qsizetype stop = text.indexOf(u';', pos);
    const QString value = text.mid(pos, (stop < 0 ? text.size() : stop) - pos).trimmed();
    pos = stop < 0 ? text.size() : stop + 1;
    return value;
}

QString odbcQuoted(const QString &value)
{
    // A plain value is returned as is; otherwise it is braced with "}" doubled: "a;b}" gives
    // "{a;b}}}".
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && value == value.trimmed();
    if (plain)
        return value;
    return u'{' + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("连接字符串为空。"));
    ConnectionString result;
    result.parseEntries(text);
    const Entry *provider = result.find(QStringLiteral("provider"));
    if (!provider || provider->value.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("连接字符串没有指定Provider。"));
    result.m_engine = engineOf(provider->value, result.positionOf(*provider));
    result.checkKeys();
    return result;
}

void ConnectionString::parseEntries(const QString &text)
{
    qsizetype pos = 0;
    int number = 0;
    while (pos < text.size()) {
        const qsizetype end = text.indexOf(u';', pos);
        // An "=" found after the entry's ";" belongs to a later entry, so the check below treats
        // this one as lacking "=".
        const qsizetype equals = text.indexOf(u'=', pos);
        const qsizetype entryEnd = end < 0 ? text.size() : end;
        if (text.mid(pos, entryEnd - pos).trimmed().isEmpty()) {   // ";;" or a trailing ";"
            pos = entryEnd + 1;
            continue;
        }
        // Only entries that are not blank are numbered, and only those are appended, so number
        // agrees with positionOf().
        ++number;
        // Entries are named by their number, never quoted: a stray piece may be part of a password.
        if (equals < 0 || equals > entryEnd)
            throw DatabaseError(QStringLiteral("连接字符串第%1项没有“=”"
                                               "（含有“;”的值须加引号）。").arg(number));
        const QString key = text.mid(pos, equals - pos).trimmed();
        if (key.isEmpty())
            throw DatabaseError(QStringLiteral("连接字符串第%1项没有键名。").arg(number));
        pos = equals + 1;
        // readValue() leaves pos after the value's ";", where the next entry starts.
        m_entries.append({key, readValue(text, pos, number)});
    }
}

void ConnectionString::checkKeys() const
{
    QStringList seen;
    for (const Entry &entry : m_entries) {
        const int position = positionOf(entry);
        // seen grows in entry order, so index plus one is the earlier entry's number.
        const QString group = groupOf(entry.key, m_engine);
        if (const qsizetype earlier = seen.indexOf(group); earlier >= 0)
            throw DatabaseError(QStringLiteral("连接字符串第%1项重复了第%2项已给出的设置。")
                                    .arg(position)
                                    .arg(earlier + 1));
        seen.append(group);
        // ODBC passes any other key to the driver manager; Provider and ignored keys are allowed
        // on every engine.
        if (m_engine == Engine::ODBC || isIgnoredKey(entry.key) || isOneOf(entry.key, {"provider"}))
            continue;
        const bool known = m_engine == Engine::SQLite
            ? isOneOf(entry.key, {"data source"})
            : isOneOf(entry.key, {"server", "host", "data source", "port", "socket", "database", "initial catalog",
                                  "user id", "uid", "user", "password", "pwd"});
        if (!known)
            throw DatabaseError(QStringLiteral("连接字符串第%1项的键名不是%2所能识别的"
                                               "（含有“;”的值须加引号）。")
                                    .arg(position)
                                    .arg(engineName(m_engine)));
    }
    checkRequiredKeys();
}

void ConnectionString::checkRequiredKeys() const
{
    const auto require = [](bool given, const char *what) {
        if (!given)
            throw DatabaseError(QStringLiteral("连接字符串缺少%1。").arg(QString::fromUtf8(what)));
    };
    switch (m_engine) {
    case Engine::SQLite:
        require(!dataSource().isEmpty(), "“Data Source”（SQLite数据库文件）");
        break;
    case Engine::MariaDB:
        require(!server().isEmpty() || !socket().isEmpty(), "“Server”（或“Socket”）");
        require(!database().isEmpty(), "“Database”（或“Initial Catalog”）");
        // A given Port that is not a number from 1 to 65535 is an error; a missing Port is not.
        if (const Entry *port = find(QStringLiteral("port")); port && this->port() == 0)
            throw DatabaseError(QStringLiteral("连接字符串第%1项给出的Port不是端口号"
                                               "（应为1到65535）。")
                                    .arg(positionOf(*port)));
        break;
    case Engine::ODBC:
        // At least one entry besides Provider and ignored keys must remain for the driver manager.
        require(!odbcString().isEmpty(), "交给ODBC驱动管理器的内容（请给出Driver或DSN及其各项）");
        break;
    }
}

QString ConnectionString::engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("SQLite");
    case Engine::MariaDB:
        return QStringLiteral("MariaDB");
    case Engine::ODBC:
        return QStringLiteral("ODBC");
    }
    return {};
}

// Entries are numbered from 1 as written, blank ones not counted.
int ConnectionString::positionOf(const Entry &entry) const
{
    // Valid only for a reference into m_entries itself, as find() returns and the loops over
    // m_entries give.
    return int(&entry - m_entries.constData()) + 1;
}

const ConnectionString::Entry *ConnectionString::find(const QString &key) const
{
    const QString k = normalKey(key);
    for (const Entry &entry : m_entries) {
        // The first match wins; checkKeys() has already refused two entries with the same
        // normalized key.
        if (normalKey(entry.key) == k)
            return &entry;
    }
    return nullptr;
}

bool ConnectionString::contains(const QString &key) const
{
    return find(key) != nullptr;
}

QString ConnectionString::value(const QString &key) const
{
    const Entry *entry = find(key);
    return entry ? entry->value : QString();
}

QString ConnectionString::firstOf(std::initializer_list<const char *> keys) const
{
    // Keys are tried in the order given, e.g. server() prefers Server, then Host, then Data
    // Source.
    for (const char *key : keys) {
        if (const Entry *entry = find(QLatin1String(key)))
            return entry->value;
    }
    return {};
}

QString ConnectionString::dataSource() const
{
    return value(QStringLiteral("data source"));
}

QString ConnectionString::server() const
{
    return firstOf({"server", "host", "data source"});
}

int ConnectionString::port() const
{
    bool ok = false;
    const int number = value(QStringLiteral("port")).toInt(&ok);
    // 0 stands for missing, not numeric or out of range: "70000" and "abc" both give 0.
    return ok && number > 0 && number <= 65535 ? number : 0;
}

QString ConnectionString::socket() const
{
    return value(QStringLiteral("socket"));
}

QString ConnectionString::database() const
{
    return firstOf({"database", "initial catalog"});
}

QString ConnectionString::userName() const
{
    return firstOf({"user id", "uid", "user"});
}

QString ConnectionString::password() const
{
    return firstOf({"password", "pwd"});
}

QString ConnectionString::odbcString(bool withPassword) const
{
    QStringList parts;
    for (const Entry &entry : m_entries) {
        // Provider and ignored keys are always dropped, passwords unless withPassword is true;
        // keys keep their written case.
        if (isOneOf(entry.key, {"provider"}) || isIgnoredKey(entry.key) || (!withPassword && isSecretKey(entry.key)))
            continue;
        // The data source name goes first: Qt's ODBC driver looks for it there.
        const QString part = entry.key + u'=' + odbcQuoted(entry.value);
        // A DSN or FileDSN entry moves to the front and the rest keep their order.
        if (isOneOf(entry.key, {"dsn", "filedsn"}))
            parts.prepend(part);
        else
            parts.append(part);
    }
    return parts.join(u';');
}

QString ConnectionString::odbcPassword() const
{
    const QString password = firstOf({"password", "pwd"});
    if (password.isEmpty())
        return {};
    // Always braced, unlike odbcQuoted(): "p}w" gives "{p}}w}".
    return u'{' + QString(password).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

bool ConnectionString::isSecretKey(const QString &key)
{
    return isOneOf(key, {"password", "pwd"});
}

QStringList ConnectionString::secrets() const
{
    QStringList values;
    for (const Entry &entry : m_entries) {
        // Empty passwords are skipped, so masking never runs with an empty pattern.
        if (isSecretKey(entry.key) && !entry.value.isEmpty())
            values.append(entry.value);
    }
    return values;
}

QString ConnectionString::redacted() const
{
    QStringList parts;
    for (const Entry &entry : m_entries)
        parts.append(entry.key + u'=' + (isSecretKey(entry.key) ? QStringLiteral("****") : odbcQuoted(entry.value)));
    return parts.join(u';');
}
