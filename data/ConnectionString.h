#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The ADO-like connection string of the settings file: "Key=value;Key=value".
// Keys are matched without regard to case; a value may be quoted with "...", '...' or
// {...} (a doubled closing quote stands for itself), so that it can hold ";".
//
//   Provider=SQLite;Data Source=sms.db
//   Provider=MariaDB;Server=db.example;Port=3306;Database=sms;User ID=kelmor;Password=...
//   Provider=ODBC;Driver={FreeTDS};Server=sql.example;Port=1433;Database=sms;UID=sa;PWD=...
//
// Parsing failures throw DatabaseError with a text that names what is wrong and the entry
// by its position ("entry 3"), never by its key or value: an unquoted ";" in a password
// makes a piece of the password look like a key.
class ConnectionString
{
public:
    enum class Engine { SQLite, MariaDB, ODBC };

    struct Entry
    {
        QString key;     // as written, trimmed
        QString value;   // unquoted
    };

    static ConnectionString parse(const QString &text);

    Engine engine() const { return m_engine; }
    static QString engineName(Engine engine);   // "SQLite", "MariaDB", "ODBC"

    bool contains(const QString &key) const;
    QString value(const QString &key) const;    // empty when absent
    const QList<Entry> &entries() const { return m_entries; }

    // SQLite: the database file ("Data Source").
    QString dataSource() const;
    // MariaDB: the parts of the server address and the credentials.
    QString server() const;
    int port() const;            // 0 when not given
    QString socket() const;
    QString database() const;
    QString userName() const;
    QString password() const;
    // ODBC: the string handed to the driver manager (every key but Provider), never ending in ";";
    // without the password it leaves that to odbcPassword().
    QString odbcString(bool withPassword = true) const;
    // ODBC: the password in braces, fit to follow "PWD="; empty when none is given.
    QString odbcPassword() const;

    // Every value that must never be shown (passwords), for scrubbing error texts.
    QStringList secrets() const;
    // The string with every secret replaced by "****", fit for a log line.
    QString redacted() const;

private:
    void parseEntries(const QString &text);
    void checkKeys() const;
    void checkRequiredKeys() const;
    static bool isSecretKey(const QString &key);
    const Entry *find(const QString &key) const;
    int positionOf(const Entry &entry) const;   // entry must be one of m_entries
    QString firstOf(std::initializer_list<const char *> keys) const;

    Engine m_engine = Engine::SQLite;
    QList<Entry> m_entries;
};
