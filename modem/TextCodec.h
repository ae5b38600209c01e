#pragma once

#include <string>
#include <string_view>

// Text conversions of libsms: GB18030 on the C calls, UTF-16 inside, and libgammu's
// text buffers (UTF-16 big-endian ending in two NUL bytes).
namespace sms {

// False when `gb18030` holds a byte sequence that is not GB18030.
bool fromGb18030(std::string_view gb18030, std::u16string &text);
// Every character has a GB18030 form; a lone surrogate becomes U+FFFD.
std::string toGb18030(const std::u16string &text);

std::u16string fromGammu(const unsigned char *text);
// Exactly `units` UTF-16 units of a libgammu buffer, U+0000 included.
std::u16string fromGammu(const unsigned char *text, size_t units);
std::u16string fromLatin1(const unsigned char *bytes, size_t length);
// Writes `text` into a libgammu buffer of `size` bytes, never beyond it. False, with the
// buffer untouched, when the text does not fit or holds a NUL, which would end it early.
bool toGammu(const std::u16string &text, unsigned char *dest, size_t size);

} // namespace sms
