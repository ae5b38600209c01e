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
