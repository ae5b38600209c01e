/*
 * Converts between GB18030 and UTF-16 through iconv, with UTF-16 big-endian byte strings in
 * between, and packs or unpacks libgammu's big-endian buffers by hand. convert drives iconv in
 * both directions; its callers differ only in what they do with a sequence that does not convert.
 */
#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace sms {
namespace {

struct IconvCloser
{
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

// iconv_open reports failure as (iconv_t)-1; turning that into null keeps the deleter from closing
// a descriptor that never opened.
Converter openConverter(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Converts the whole input; on a sequence that does not convert, calls `skip` with the
// remaining input and output, which must step over it or return false to give up.
template<typename Skip>
bool convert(void *cd, std::string_view in, std::string &out, Skip skip)
{
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char buffer[1024];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t n = iconv(static_cast<iconv_t>(cd), &inPtr, &inLeft, &outPtr, &outLeft);
        // Whatever iconv wrote before stopping is kept before the error is looked at.
        out.append(buffer, size_t(outPtr - buffer));
        // E2BIG only means the 1024-byte buffer filled, so the loop goes on. Any other stop goes
        // to skip, which must advance the input, or the loop would not end.
        if (n == size_t(-1) && errno != E2BIG && !skip(inPtr, inLeft, out))
            return false;
    }
    return true;
}

std::string toBigEndian(const std::u16string &text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(char(c >> 8));
        bytes.push_back(char(c & 0xff));
    }
    return bytes;
}

} // namespace

bool fromGb18030(std::string_view gb18030, std::u16string &text)
{
    text.clear();
    Converter cd = openConverter("UTF-16BE", "GB18030");
    std::string bytes;
    // The skip here refuses, so any invalid or cut-off sequence fails the whole text.
    if (!cd || !convert(cd.get(), gb18030, bytes, [](char *&, size_t &, std::string &) { return false; }))
        return false;
    // Bytes are paired high then low, the order UTF-16BE puts them in.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
    return true;
}

std::string toGb18030(const std::u16string &text)
{
    static const std::string replacement = "\x84\x31\xa4\x37"; // U+FFFD
    Converter cd = openConverter("GB18030", "UTF-16BE");
    std::string out;
    if (!cd)
        return out;
    convert(cd.get(), toBigEndian(text), out, [](char *&in, size_t &left, std::string &o) {
        // The input is always whole units, so left is even: two bytes are dropped and the
        // replacement added in their place.
        const size_t step = left >= 2 ? 2 : left; // one UTF-16 unit
        in += step;
        left -= step;
        o += replacement;
        return true;
    });
    return out;
}

std::u16string fromGammu(const unsigned char *text)
{
    std::u16string out;
    // Reads up to the first pair of zero bytes at an even offset, so the buffer must end in one.
    for (size_t i = 0; text[i] != 0 || text[i + 1] != 0; i += 2)
        out.push_back(char16_t((text[i] << 8) | text[i + 1]));
    return out;
}

std::u16string fromGammu(const unsigned char *text, size_t units)
{
    std::u16string out;
    out.reserve(units);
    for (size_t i = 0; i < units * 2; i += 2)
        out.push_back(char16_t((text[i] << 8) | text[i + 1]));
    return out;
}

std::u16string fromLatin1(const unsigned char *bytes, size_t length)
{
    // Each byte becomes the code point of the same value, as Latin-1 maps bytes onto U+0000 to
    // U+00FF.
    return std::u16string(bytes, bytes + length);
}

bool toGammu(const std::u16string &text, unsigned char *dest, size_t size)
{
    // Three units need 8 bytes, terminator included. The check comes before any write, so a
    // refused text leaves dest as it was.
    if ((text.size() + 1) * 2 > size || text.find(u'\0') != std::u16string::npos)
        return false;
    size_t i = 0;
    for (char16_t c : text) {
        dest[i++] = static_cast<unsigned char>(c >> 8);
        dest[i++] = static_cast<unsigned char>(c & 0xff);
    }
    dest[i++] = 0;
    dest[i] = 0;
    return true;
}

} // namespace sms
