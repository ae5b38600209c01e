/*
 * Formats the gateway's log lines: the 'SMS-> ' prefix, then a date and time padded to 20 GB18030
 * bytes, then the text. It also counts memo lines and builds the about banner.
 */
#include "LogLine.h"

#include "Gb18030.h"

QString logDateTimeText(const QDateTime &when)
{
    const QTime t = when.time();
    const QString date = when.date().toString(QStringLiteral("yyyy-M-d"));
    // A time of exactly 0:00:00 leaves only the date. Otherwise the time follows as H:mm:ss, with
    // no leading zero on the hour.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return date;
    return date + QLatin1Char(' ') + t.toString(QStringLiteral("H:mm:ss"));
}

QString fitToBytes(const QString &text, int bytes)
{
    int used = 0;
    const QString fitted = leftBytes(text, bytes, &used);
    // Pads with spaces to exactly `bytes` bytes and cuts longer text, so a 17-byte stamp gets 3
    // spaces.
    return fitted + QString(bytes - used, QLatin1Char(' '));
}

QString logLine(const QDateTime &when, const QString &text)
{
    return QStringLiteral("SMS-> ") + fitToBytes(logDateTimeText(when), 20) + text;
}

int memoLineCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const int breaks = int(text.count(QLatin1Char('\n')));
    // A trailing newline starts no new line, so 'a\nb' and 'a\nb\n' both count 2.
    return text.endsWith(QLatin1Char('\n')) ? breaks : breaks + 1;
}

QStringList aboutLines(const QString &programDirectory)
{
    // The last banner line puts programDirectory exactly as given directly before the manual's
    // file name, so any separator must come from the caller's text.
    return {
        QString(79, QLatin1Char('*')),
        QStringLiteral("*功能简述 : Kelmor"),
        QStringLiteral("*当前版本 : 2.0.0.0"),
        QStringLiteral("*其它说明 : 1. 利用短信猫群发和接收短信"),
        QStringLiteral("*           2. 支持长短信"),
        QStringLiteral("*           3. 接收号码支持移动，联通，电信全国所有手机用户，无区域，运营商限制"),
        QStringLiteral("*           4. 发送号码支持移动，联通全国所有手机号码，无区域限制"),
        QStringLiteral("*           5. 支持文本文件手机号码导入功能"),
        QStringLiteral("*           6. 支持与第三方软件共享数据功能"),
        QStringLiteral("*           7. 提供与第三方软件的通信接口"),
        QStringLiteral("*           8. 支持SQL7.0/SQL2000/SQL2005/MYSQL等数据库"),
        QStringLiteral("*           9. 本系统适合企业，机关单位，学校等机构，发送通知，客户关系维护，销售广告等"),
        QStringLiteral("*           10. 系统支持的短信猫为Wavecom芯片"),
        QString(80, QLatin1Char('*')),
        QString(),
        QStringLiteral("Kelmor使用说明书:") + programDirectory + QStringLiteral("Kelmor使用说明书.doc"),
    };
}
