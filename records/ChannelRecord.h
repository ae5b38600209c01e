#pragma once

#include <QString>
#include <QVariant>

class Query;

// A row of content as the sending-channel window edits it, and the statements that keep
// the table. Values always travel as parameters.
namespace ChannelRecord {

inline constexpr int PortCount = 24;                    // COM1 to COM24
inline const QString Enabled = QStringLiteral("启用");   // compared exactly, as Start and the queueing do
inline const QString Disabled = QStringLiteral("禁用");
inline const QString FirstLengthCaption = QStringLiteral("当前字数为：");

struct Values
{
    QString content;   // lines separated by CR LF
    int port = 0;
    QString isStop;
    QString tel;
};

inline QString listStatement()
{
    return QStringLiteral("select * from content");
}

// Each runs one statement on `command`, closed first. The key is CurrentId's decimal
// digits; an empty key matches no row and is no error.
void insertChannel(Query &command, const Values &values);
void updateChannel(Query &command, const Values &values, const QString &key);
void deleteChannel(Query &command, const QString &key);
// The key as its parameter: a 64-bit integer, or NULL (equal to no ID) when empty.
QVariant keyParameter(const QString &key);

// The port list's position of a stored Port: Port - 1, or -1 (no choice) outside 1 to 24.
int portPosition(qint64 port);
// Port as stored from a list position: position + 1, so no choice stores 0.
int storedPort(int position);
// The state list's position: 0 for exactly "启用", 1 for anything else.
int statePosition(const QString &isStop);

// The text with every line break (CR LF, CR, LF, or a text box's paragraph separator) as
// CR LF: how a message text is stored.
QString withCrLf(const QString &text);
// "当前：N个字": N counts every character once, so a line break (CR LF) counts two.
QString lengthCaption(const QString &storedText);

} // namespace ChannelRecord
