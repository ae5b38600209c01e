#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The received-text format: "|" before each record, fields index#state#number#text#time.
namespace sms {

// Names a received message: the COM port of its modem and every storage location of its
// parts, written "<port>:<location>,<location>,..." (never holding "|" or "#").
struct MessageIndex
{
    int port = 0;
    std::vector<int> locations;
};

std::string formatIndex(const MessageIndex &index);
// Empty for anything but a well-formed index: digits only, positive, no repeated location.
std::optional<MessageIndex> parseIndex(std::string_view text);

// "|" and "#" inside a field become the full-width "｜" and "＃", so the record always splits
// where the library meant it to. A NUL becomes U+FFFD: the text goes over as a C string, and a
// NUL would end it there, cutting the record and every record behind it.
std::u16string escapeField(std::u16string field);

struct Record
{
    std::string index;
    std::string state;
    std::u16string number;
    std::u16string text;
    std::string time; // yyyy-MM-dd HH:mm:ss
};

// One record in GB18030, with its leading "|".
std::string formatRecord(const Record &record);
std::string formatTime(int year, int month, int day, int hour, int minute, int second);

} // namespace sms
