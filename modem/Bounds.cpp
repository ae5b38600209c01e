/*
 * Fills Bounds from the [Bounds] section of modem.ini text, writing each accepted value through
 * the member pointer of its boundKeys entry.
 */
#include "Bounds.h"

#include "ModemIni.h"

#include <algorithm>
#include <charconv>

namespace sms {

Bounds Bounds::parse(std::string_view ini)
{
    Bounds bounds;
    forEachIniEntry(ini, [&](std::string_view section, std::string_view key, std::string_view value) {
        if (!equalsIgnoringCase(section, "Bounds"))
            return;
        const auto known = std::find_if(boundKeys.begin(), boundKeys.end(),
                                        [&](const BoundKey &k) { return equalsIgnoringCase(k.name, key); });
        int seconds = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // Text like "20s" stops from_chars before the value's end, so the default stays; Connect=0
        // or Connect=301 lies outside 1..300 and is passed over too.
        const bool whole = error == std::errc() && end == value.data() + value.size();
        if (known == boundKeys.end() || !whole || seconds < known->minSeconds || seconds > known->maxSeconds)
            return;
        bounds.*(known->bound) = std::chrono::seconds(seconds);
    });
    return bounds;
}

} // namespace sms
