#pragma once

#include "Dialect.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The program-wide settings, section "Option" of SMS.ini; each field names its key.
// Zero-filled until loadSettings() fills it with what the file says or the defaults.
struct Settings
{
    qint32 clearInfoLineCount = 0;   // ClearInfoLineCount: log lines kept
    qint32 batchSize = 0;            // Port: queued rows the sender takes per pass
    qint32 baudRate = 0;             // Buad: every modem's baud rate
    QString mainConnectionString;    // AdoConn
    QString externalConnectionString;   // OutConn
    QString externalQuery;           // strSQL: selects the new external records
    bool importEnabled = false;      // IsUse: exactly 1 switches the import on
    QString sendingNumber;           // SendCode: the sending number of notifications
    DatabaseType databaseType = DatabaseType::Other;   // DatabaseType: 1 or 2
};

// A Windows-style profile file, read once as bytes.
//  - "[name]" starts a section; section and key names match without regard to case.
//  - key=value: the key is what stands before the first "=", the value what follows
//    it, both without surrounding blanks and tabs; a value in matching single or
//    double quotes loses them.
//  - Lines whose first non-blank character is ";" or "#" are comments; lines without
//    "=" outside a section header are ignored; lines end in LF or CR LF and may be of
//    any length.
//  - A key that occurs more than once in a section (or in a repeated section) keeps
//    its first value.
// Values are decoded as UTF-8 when the whole file is valid UTF-8, otherwise as
// GB18030, which reads every GBK file; a file with a UTF-16 byte-order mark is UTF-16.
class ProfileFile
{
public:
    static ProfileFile load(const QString &path);   // a missing or unreadable file reads as empty
    static ProfileFile fromBytes(const QByteArray &bytes);

    // The raw value bytes, or nothing when the section or key is missing.
    std::optional<QByteArray> rawValue(const QByteArray &section, const QByteArray &key) const;

    // Text: cut after 2047 bytes of GB18030, then trimmed of characters of value 32 or less.
    QString readString(const QByteArray &section, const QByteArray &key, const QString &fallback) const;
    // Integer: decimal with a sign, or hexadecimal after "$", "x", "X" or "0x"; 32 bits.
    qint32 readInteger(const QByteArray &section, const QByteArray &key, qint32 fallback) const;

    QString decode(const QByteArray &bytes) const;

private:
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_sections;   // lower-case names
    bool m_utf8 = true;
};

// The longest text value kept, in bytes of GB18030.
inline constexpr int MaxSettingBytes = 2047;

// Reads a 32-bit integer by the settings rules; nothing when the text does not read.
std::optional<qint32> parseSettingInteger(const QByteArray &raw);
// Cuts a text value after MaxSettingBytes bytes of GB18030 (a character the cut would
// split is dropped) and trims characters of value 32 or less at both ends.
QString cutAndTrimSetting(const QString &value);

// Fills every field from the file, each key with its default when it does not read.
Settings loadSettings(const QString &path);
