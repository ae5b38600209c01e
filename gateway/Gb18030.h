#pragma once

#include <QList>
#include <QString>

// Where bytes are observable the program's texts are GB18030: a Chinese character
// takes two bytes, a character outside GBK four.
struct GbCharacter
{
    QString text;   // one character; a surrogate pair stays whole
    int bytes;
};

QList<GbCharacter> gbCharacters(const QString &text);

// The characters of `text` that fit whole into its first `bytes` bytes of GB18030; a
// character the limit would cut in two is left out. `used`, when given, receives their
// length in bytes.
QString leftBytes(const QString &text, int bytes, int *used = nullptr);
