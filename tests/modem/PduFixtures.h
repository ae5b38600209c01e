#pragma once

// PDUs worked out by hand from the rules of 3GPP TS 23.040 (the layout of SMS-SUBMIT and
// SMS-DELIVER, user-data headers) and TS 23.038 (the GSM 7-bit default alphabet, its
// extension table, UCS2). libsms and modem-sim both code PDUs with libgammu, so a coding
// fault the two share passes every round trip between them; these do not come from it.
//
// 7-bit packing: septet n takes bits 7n to 7n+6 of the user data, least significant bit
// first; with a user-data header, fill bits bring the first septet to a septet boundary.
// Semi-octet numbers and times: two digits an octet, low nibble first, F pads an odd one.

#include <QByteArray>
#include <QString>

namespace pdu_fixtures {

// SMSC +8613800100500: length 08, type 91 (international), 68 31 08 10 00 05 F0.
inline const QByteArray smsc = "0891683108100005F0";

// --- SMS-SUBMIT, as libsms hands a message to the modem ---------------------------------
// First octet 11: TP-MTI 01 (SUBMIT), TP-VPF 10 (relative); 51 adds TP-UDHI. TP-MR 00.
// TP-PID 00. TP-VP FF (the longest relative validity).

// To +8613912345678 (0D digits, type 91: 68 31 19 32 54 76 F8), DCS 00 (GSM 7-bit),
// "€[]{}~\" = 14 septets (0E), each an escape 1B and its code in the extension table:
// € 65, [ 3C, ] 3E, { 28, } 29, ~ 3D, \ 2F.
// Packed: 1B|65<<7 = 9B, 65>>1|1B<<6 = F2, ...
inline const QByteArray submitGsm7Extension = smsc + "11" "00" "0D91683119325476F8" "00" "00" "FF" "0E"
                                                     "9BF286B7F16D509BD4A6B77901";
inline const QString textGsm7Extension = QStringLiteral("€[]{}~\\");

// The same number, DCS 08 (UCS2), 10 octets: 您 60A8 好 597D ， FF0C 世 4E16 界 754C.
inline const QByteArray submitUcs2Chinese = smsc + "11" "00" "0D91683119325476F8" "00" "08" "FF" "0A"
                                                   "60A8597DFF0C4E16754C";
inline const QString textUcs2Chinese = QString::fromUtf8("您好，世界");

// "0123456789" sixteen times and "END" (163 septets) to the same number: two parts of a
// concatenated message with an 8-bit reference. User-data header 05, IEI 00 (8-bit
// reference), length 03, reference RR, 2 parts, this part's number. The header takes 48 bits,
// so 1 fill bit; part 1 holds 7 + 153 septets (A0), part 2 7 + 10 (11).
// After the fill bit, forty digits pack into this run of 35 octets, which then repeats.
inline const QByteArray fortyDigits = "6031D98C56B3DD7039584C36A3D56C375C0E1693CD6835DB0D9783C564335ACD76C3E5";
// Part 1: three runs, then the 33 septets left in 29 octets (1 + 33 × 7 = 232 bits).
inline const QByteArray submitConcatenated8bitPart1 = smsc + "51" "00" "0D91683119325476F8" "00" "00" "FF" "A0"
                                                      "050003RR0201" + fortyDigits.repeated(3) + fortyDigits.left(58);
// Part 2: "3456789END".
inline const QByteArray submitConcatenated8bitPart2 = smsc + "51" "00" "0D91683119325476F8" "00" "00" "FF" "11"
                                                      "050003RR0202" "66B49AED86CB159D44";
inline const QString textConcatenated8bit = QStringLiteral("0123456789").repeated(16) + QStringLiteral("END");

// "Part one, " and "part two." to 10086 (05 digits, type 81: 01 80 F6), concatenated with
// a 16-bit reference: header 06, IEI 08, length 04, reference 12 34, 2 parts, part number.
// The header takes 56 bits, a septet boundary already: no fill bits; 8 + 10 (12) and
// 8 + 9 (11) septets.
inline const QByteArray submitConcatenated16bitPart1 = smsc + "51" "00" "05810180F6" "00" "00" "FF" "12"
                                                       "06080412340201" "D0B09C0E7ABBCB2C10";
inline const QByteArray submitConcatenated16bitPart2 = smsc + "51" "00" "05810180F6" "00" "00" "FF" "11"
                                                       "06080412340202" "F0B09C0EA2DFDF2E";

// The 7-bit one above with its last two octets lost: 14 septets need 13 octets, 11 came.
inline const QByteArray submitTruncated = submitGsm7Extension.chopped(4);

// Puts a concatenation reference (two hex digits) where a fixture has RR.
inline QByteArray withReference(QByteArray hex, const QByteArray &reference)
{
    return hex.replace("RR", reference);
}

// --- SMS-DELIVER, as a network stores a message on the SIM ------------------------------
// First octet 04: TP-MTI 00 (DELIVER), TP-MMS 1 (no more messages); 44 adds TP-UDHI.
// TP-PID 00. TP-SCTS 2026-12-16 10:11:12, time zone +8 h = 32 quarters:
// 62 21 61 01 11 21 23.
inline const QByteArray sentAt = "62216101112123";
inline const QString sentAtText = QStringLiteral("2026-12-16 10:11:12");

// From +8613911112222 (0D digits, type 91: 68 31 19 11 21 22 F2), DCS 00, 28 septets (1C):
// "Total: 5€ [ok] {x} ~\" with € [ ] { } ~ \ as escape pairs.
inline const QByteArray deliverGsm7Extension = smsc + "04" "0D91683119112122F2" "00" "00" + sentAt + "1C"
                                               "D4373DCCD6816A9B3268C37BAF373ED00685DFA4409BDEE605";
inline const QString deliveredGsm7Extension = QStringLiteral("Total: 5€ [ok] {x} ~\\");

// From 10086, DCS 08, 10 octets: 收 6536 到 5230 ， FF0C 谢 8C22 谢 8C22.
inline const QByteArray deliverUcs2Chinese = smsc + "04" "05810180F6" "00" "08" + sentAt + "0A"
                                             "65365230FF0C8C228C22";
inline const QString deliveredUcs2Chinese = QString::fromUtf8("收到，谢谢");

// From 95588 (05 81 59 85 F8), "Hello, " and "world!" in two parts, 8-bit reference 7A,
// GSM 7-bit: 1 fill bit after the 6-octet header; 7 + 7 (0E) and 7 + 6 (0D) septets.
inline const QByteArray deliverConcatenated8bitPart1 = smsc + "44" "05815985F8" "00" "00" + sentAt + "0E"
                                                       "0500037A0201" "906536FBCD0201";
inline const QByteArray deliverConcatenated8bitPart2 = smsc + "44" "05815985F8" "00" "00" + sentAt + "0D"
                                                       "0500037A0202" "EE6F399B1C02";

// From +8613911112222, "长短信的" and "第二部分" in two parts, 16-bit reference 12 34, UCS2:
// 7 header octets and 8 text octets each (0F). 长 957F 短 77ED 信 4FE1 的 7684,
// 第 7B2C 二 4E8C 部 90E8 分 5206.
inline const QByteArray deliverConcatenated16bitPart1 = smsc + "44" "0D91683119112122F2" "00" "08" + sentAt + "0F"
                                                        "06080412340201" "957F77ED4FE17684";
inline const QByteArray deliverConcatenated16bitPart2 = smsc + "44" "0D91683119112122F2" "00" "08" + sentAt + "0F"
                                                        "06080412340202" "7B2C4E8C90E85206";

// From the alphanumeric sender "Kelmor": type D0 (TON 101 alphanumeric), its six 7-bit
// characters packed into 42 bits, length 0B = the 11 semi-octets they reach into.
// "Code 4711", 9 septets.
inline const QByteArray deliverAlphanumericSender = smsc + "04" "0BD0CB32BBFD9603" "00" "00" + sentAt + "09"
                                                    "C337B90CA2DD6231";

// "cut short" from +8613911112222: 9 septets need 8 octets, 5 came.
inline const QByteArray deliverTruncated = smsc + "04" "0D91683119112122F2" "00" "00" + sentAt + "09"
                                           "E33A1D3447";

// From 13700000002 (0B digits, type 81: 31 07 00 00 00 F2), DCS 04 (8-bit data), 11 octets:
// "R000002 x", a 00 octet, "y". An 8-bit message may carry any octet, 00 among them.
inline const QByteArray deliver8bitWithNul = smsc + "04" "0B813107000000F2" "00" "04" + sentAt + "0B"
                                             "5230303030303220780079";
inline const QString delivered8bitWithNul = QStringLiteral("R000002 x") + QChar(0xFFFD) + QStringLiteral("y");
// The same message as a network stored it, SMSC +8613800000000, sent 2026-12-16 18:04:20.
inline const QByteArray deliver8bitWithNulAsStored = "0891683108000000F0" "04" "0B813107000000F2" "00" "04"
                                                     "62216181400223" "0B" "5230303030303220780079";

// From 10086, DCS 08, 8 octets: A 0041, U+0000, B 0042, 好 597D.
inline const QByteArray deliverUcs2WithNul = smsc + "04" "05810180F6" "00" "08" + sentAt + "08"
                                             "004100000042597D";
inline const QString deliveredUcs2WithNul = QStringLiteral("A") + QChar(0xFFFD) + QString::fromUtf8("B好");

} // namespace pdu_fixtures
