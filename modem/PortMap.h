#pragma once

#include <map>
#include <string>
#include <string_view>

// Maps COM port numbers to device paths through modem.ini:
//
//   [Ports]
//   COM1=/dev/ttyUSB0
//   COM2=modem2.tty        ; relative paths are taken from the file's folder
//
// A port without an entry is /dev/ttyS<n-1>.
namespace sms {

class PortMap
{
public:
    // `folder` resolves relative device paths.
    static PortMap parse(std::string_view content, const std::string &folder);

    // Empty for a port number below 1.
    std::string device(int port) const;

private:
    std::map<int, std::string> m_devices;
};

} // namespace sms
