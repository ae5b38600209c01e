/*
 * Reads the message files in a folder for the simulated network to deliver. waiting() lists them
 * in name order and parses each one as hex PDUs when it is named "*.pdu", or else as sender, time
 * and text. Each Message keeps its file path, and take() deletes that file, so a message comes
 * back on every waiting() call until it is taken.
 */
#include "Inbox.h"

#include <QDir>
#include <QFile>

#include <cstdio>

bool Inbox::parse(const QByteArray &content, Message &message)
{
    // The sender line must end in a line break, so a file with no break fails; without a second
    // break the text is empty.
    const qsizetype firstBreak = content.indexOf('\n');
    if (firstBreak < 0)
        return false;
    const qsizetype secondBreak = content.indexOf('\n', firstBreak + 1);
    message.sender = QString::fromUtf8(content.left(firstBreak)).trimmed();
    const QString time = QString::fromUtf8(content.mid(firstBreak + 1, secondBreak < 0 ? -1 : secondBreak - firstBreak - 1)).trimmed();
    QByteArray text = secondBreak < 0 ? QByteArray() : content.mid(secondBreak + 1);
    if (text.endsWith('\n'))
        text.chop(1);
    message.text = QString::fromUtf8(text);
    // An empty time line means now. Any other time must match the format exactly, or the time is
    // invalid and the file fails.
    message.time = time.isEmpty() ? QDateTime::currentDateTime()
                                  : QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return !message.sender.isEmpty() && message.time.isValid();
}

bool Inbox::parsePdus(const QByteArray &content, Message &message)
{
    message.pdus.clear();
    for (const QByteArray &line : content.split('\n')) {
        const QByteArray hex = line.trimmed().toUpper();
        if (hex.isEmpty())
            continue;
        // A round trip through bytes: "ABC" has an odd digit count, and re-encoding always gives
        // an even count, so it cannot match; a character that is not hex also makes the two
        // differ.
        if (QByteArray::fromHex(hex).toHex().toUpper() != hex)
            return false;
        message.pdus.append(hex);
    }
    return !message.pdus.isEmpty();
}

QList<Inbox::Message> Inbox::waiting() const
{
    QList<Message> messages;
    if (m_folder.isEmpty())
        return messages;
    const QDir dir(m_folder);
    // QDir::Files without QDir::Hidden leaves out names beginning with ".", which is how files
    // still being written wait.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String(".bad")))
            continue;
        QFile file(dir.filePath(name));
        Message message;
        if (!file.open(QIODevice::ReadOnly))
            continue;
        message.file = file.fileName();
        const QByteArray content = file.readAll();
        if (name.endsWith(QLatin1String(".pdu")) ? parsePdus(content, message) : parse(content, message)) {
            messages.append(message);
        } else {
            std::fprintf(stderr,
                         "modem-sim: inbox file %s does not read (sender, time, text; or hex PDUs); renamed to .bad\n",
                         qPrintable(name));
            file.rename(file.fileName() + QStringLiteral(".bad"));
        }
    }
    return messages;
}

void Inbox::take(const Message &message) const
{
    QFile::remove(message.file);
}
