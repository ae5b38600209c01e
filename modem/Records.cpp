/*
 * Writes and reads the message index text, and writes whole received-text records. Each field is
 * widened to UTF-16 and escaped on its own, the fields are joined with '#' behind a leading '|',
 * and the line is encoded to GB18030 once. parseIndex reads back exactly what formatIndex writes,
 * so an index taken from a record names the same port and locations.
 */
#include "Records.h"

#include "TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace sms {
namespace {

// Widens each byte to one UTF-16 unit; it is used for the index, state and time fields, which are
// built from ASCII digits and fixed words.
std::u16string ascii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// A positive decimal number of digits only, no sign, no blanks, no overflow.
std::optional<int> parsePositive(std::string_view text)
{
    // The digit check comes first because from_chars alone would take a leading '-'. An
    // out-of-range value fails in from_chars, and "0" or "00" fails the positive test.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

std::string formatIndex(const MessageIndex &index)
{
    // {2, {4, 5}} gives "2:4,5".
    std::string text = std::to_string(index.port) + ':';
    for (size_t i = 0; i < index.locations.size(); ++i)
        text += (i ? "," : "") + std::to_string(index.locations[i]);
    return text;
}

std::optional<MessageIndex> parseIndex(std::string_view text)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> port = parsePositive(text.substr(0, colon));
    if (!port)
        return std::nullopt;
    MessageIndex index{*port, {}};
    std::string_view rest = text.substr(colon + 1);
    // Each pass takes one location up to the next comma. An empty piece fails, so "2:", "2:4," and
    // "2:,4" are refused, and so is "2:4,4".
    while (true) {
        const size_t comma = rest.find(',');
        const std::optional<int> location = parsePositive(rest.substr(0, comma));
        if (!location || std::find(index.locations.begin(), index.locations.end(), *location) != index.locations.end())
            return std::nullopt;
        index.locations.push_back(*location);
        if (comma == std::string_view::npos)
            return index;
        rest = rest.substr(comma + 1);
    }
}

std::u16string escapeField(std::u16string field)
{
    // Each replacement swaps one unit for one unit, so the field's length never changes.
    for (char16_t &c : field) {
        if (c == u'|')
            c = u'\uFF5C';
        else if (c == u'#')
            c = u'\uFF03';
        else if (c == u'\0')
            c = u'\uFFFD';
    }
    return field;
}

std::string formatRecord(const Record &record)
{
    const std::u16string hash = u"#";
    const std::u16string line = u"|" + escapeField(ascii(record.index)) + hash + escapeField(ascii(record.state)) + hash
        + escapeField(record.number) + hash + escapeField(record.text) + hash + escapeField(ascii(record.time));
    return toGb18030(line);
}

std::string formatTime(int year, int month, int day, int hour, int minute, int second)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buffer;
}

} // namespace sms
