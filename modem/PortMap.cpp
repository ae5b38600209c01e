/*
 * Builds the COM-port-to-device table from the [Ports] lines of the ini text and answers lookups
 * from it, falling back to the serial device numbered one below the port.
 */
#include "PortMap.h"

#include "ModemIni.h"

namespace sms {
namespace {

// "COM<n>" with n a positive decimal number; 0 otherwise.
int comNumber(std::string_view key)
{
    // The key needs at least one digit after the prefix, and the prefix matches in any case, so
    // "com2" counts.
    if (key.size() < 4 || !equalsIgnoringCase(key.substr(0, 3), "COM"))
        return 0;
    int value = 0;
    for (char c : key.substr(3)) {
        // Stopping once value passes 100000 keeps value * 10 from overflowing int; "COM0" yields 0
        // and is refused like any non-number.
        if (c < '0' || c > '9' || value > 100000)
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

PortMap PortMap::parse(std::string_view content, const std::string &folder)
{
    PortMap map;
    forEachIniEntry(content, [&](std::string_view section, std::string_view key, std::string_view device) {
        const int port = comNumber(key);
        if (!equalsIgnoringCase(section, "Ports") || port == 0 || device.empty())
            return;
        // A later line for the same port replaces an earlier one.
        map.m_devices[port] = device.front() == '/' ? std::string(device) : folder + '/' + std::string(device);
    });
    return map;
}

std::string PortMap::device(int port) const
{
    if (port < 1)
        return {};
    const auto it = m_devices.find(port);
    // Port 3 with no entry gives /dev/ttyS2.
    return it != m_devices.end() ? it->second : "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace sms
