#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sms {

// modem.ini: the file that the environment variable KELMOR_MODEM_INI names, else modem.ini
// beside the program. Read once per Sms_Connection; a missing file reads as empty.
struct ModemIni
{
    std::string path;
    std::string content;

    static ModemIni load();
    static std::string defaultPath();
    // Where relative device paths start.
    std::string folder() const;
};

using IniEntry = std::function<void(std::string_view section, std::string_view key, std::string_view value)>;

// Calls `entry` for every "key = value" line with the section it stands in, blanks trimmed.
// Lines starting with ';' or '#' are comments, and so is what follows a ';' after a blank.
// A UTF-8 byte-order mark and CRLF line ends are accepted.
void forEachIniEntry(std::string_view content, const IniEntry &entry);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace sms
