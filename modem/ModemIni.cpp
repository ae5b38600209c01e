/*
 * Finds modem.ini through KELMOR_MODEM_INI or beside the running executable; load() reads the file
 * whole and leaves content empty when it cannot be opened; forEachIniEntry walks the lines,
 * handing each key=value pair with its current section to a callback such as Bounds::parse.
 */
#include "ModemIni.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sms {
namespace {

std::string_view trim(std::string_view text)
{
    const char *blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot return npos here, since a non-blank was found; "  ab \r" gives
    // substr(2, 2), which is "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Device paths may hold ';', so only a ';' after a blank starts a comment.
std::string_view withoutComment(std::string_view value)
{
    // Starting at 1 keeps a leading ';' in the value; "COM1 ; x" gives "COM1", while "/dev/a;b"
    // stays whole.
    for (size_t i = 1; i < value.size(); ++i) {
        if (value[i] == ';' && (value[i - 1] == ' ' || value[i - 1] == '\t'))
            return trim(value.substr(0, i));
    }
    return trim(value);
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    // A path "/modem" gives "/", not an empty folder; a bare file name gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

std::string ModemIni::defaultPath()
{
    if (const char *path = std::getenv("KELMOR_MODEM_INI"); path && *path)
        return path;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink does not terminate the buffer, so the string takes the returned length; on failure
    // the bare name "modem.ini" is used.
    if (n <= 0)
        return "modem.ini";
    return folderOf(std::string(exe, size_t(n))) + "/modem.ini";
}

ModemIni ModemIni::load()
{
    ModemIni ini{defaultPath(), {}};
    std::ifstream file(ini.path, std::ios::binary);
    if (file) {
        std::ostringstream content;
        content << file.rdbuf();
        ini.content = content.str();
    }
    return ini;
}

std::string ModemIni::folder() const
{
    return folderOf(path);
}

void forEachIniEntry(std::string_view content, const IniEntry &entry)
{
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    std::string_view section;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        const std::string_view line = trim(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A header without a closing ']' clears the section, so the keys after it fall under
            // an empty section name.
            section = line.back() == ']' ? trim(line.substr(1, line.size() - 2)) : std::string_view();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            entry(section, trim(line.substr(0, equals)), withoutComment(line.substr(equals + 1)));
    }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace sms
