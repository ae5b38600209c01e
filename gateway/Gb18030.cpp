/*
 * Measures text in GB18030 bytes, one character at a time, and cuts text to a byte budget without
 * splitting a character.
 */
#include "Gb18030.h"

#include <QStringEncoder>

QList<GbCharacter> gbCharacters(const QString &text)
{
    QStringEncoder encoder("GB18030");
    QList<GbCharacter> characters;
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate at the very end, with no partner after it, is measured on its own.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, length);
        characters.append({ch, int(QByteArray(encoder.encode(ch)).size())});
        i += length;
    }
    return characters;
}

QString leftBytes(const QString &text, int bytes, int *used)
{
    QString fitted;
    int length = 0;
    for (const GbCharacter &ch : gbCharacters(text)) {
        // Stops at the first character that does not fit, so shorter characters after it are never
        // squeezed in.
        if (length + ch.bytes > bytes)
            break;
        fitted += ch.text;
        length += ch.bytes;
    }
    if (used)
        *used = length;
    return fitted;
}
