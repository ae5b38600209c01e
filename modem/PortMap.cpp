#include "PortMap.h"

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
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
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

// "COM<n>" with n a positive decimal number; 0 otherwise.
int comNumber(std::string_view key)
{
    if (key.size() < 4 || !equalsIgnoringCase(key.substr(0, 3), "COM"))
        return 0;
    int value = 0;
    for (char c : key.substr(3)) {
        if (c < '0' || c > '9' || value > 100000)
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

std::string PortMap::iniPath()
{
    if (const char *path = std::getenv("KELMOR_MODEM_INI"); path && *path)
        return path;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "modem.ini";
    return folderOf(std::string(exe, size_t(n))) + "/modem.ini";
}

PortMap PortMap::load()
{
    const std::string path = iniPath();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream content;
    content << file.rdbuf();
    return parse(content.str(), folderOf(path));
}

PortMap PortMap::parse(std::string_view content, const std::string &folder)
{
    PortMap map;
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    bool inPorts = false;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        const std::string_view line = trim(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inPorts = line.back() == ']' && equalsIgnoringCase(trim(line.substr(1, line.size() - 2)), "Ports");
            continue;
        }
        const size_t equals = line.find('=');
        const int port = equals == std::string_view::npos ? 0 : comNumber(trim(line.substr(0, equals)));
        const std::string_view device = trim(line.substr(equals + 1));
        if (!inPorts || port == 0 || device.empty())
            continue;
        map.m_devices[port] = device.front() == '/' ? std::string(device) : folder + '/' + std::string(device);
    }
    return map;
}

std::string PortMap::device(int port) const
{
    if (port < 1)
        return {};
    const auto it = m_devices.find(port);
    return it != m_devices.end() ? it->second : "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace sms
