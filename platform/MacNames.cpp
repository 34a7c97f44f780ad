/*
 * Converts item names between the bytes on a Linux disk, UTF-16 text and one-byte Mac names. It
 * uses iconv for Mac Roman and CP932, and ICU for UTF-8, UTF-16 and normalization. Disk bytes
 * become UTF-16 with colons shown as slashes and undecodable bytes kept as low surrogates, so
 * DiskFromUnicode restores the same bytes. Text that Mac Roman cannot hold becomes Mac Japanese
 * and is recorded in a process-wide table. UnicodeFromMacName reads that table first and otherwise
 * reads the name as Mac Roman.
 */
#include "platform/MacNames.h"

#include <iconv.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace MacNames {

namespace {

// One converter per direction and encoding, opened once: iconv_open is costly.
class Converter {
public:
    // A failed open leaves iconv_t(-1). Convert reports that as no conversion, and the destructor
    // does not close it.
    Converter(const char* to, const char* from) : mHandle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (mHandle != iconv_t(-1))
            iconv_close(mHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // None when any character has no counterpart: no transliteration, no fallback.
    std::optional<std::string> Convert(std::string_view input) const
    {
        if (mHandle == iconv_t(-1))
            return std::nullopt;
        // This clears any shift state left by an earlier call, since one handle serves every call.
        iconv(mHandle, nullptr, nullptr, nullptr, nullptr);
        std::string output(input.size() * 4 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // An output too large for the buffer also makes iconv return -1, and that too reads as no
        // conversion.
        if (iconv(mHandle, &in, &inLeft, &out, &outLeft) == std::size_t(-1))
            return std::nullopt;
        // outLeft is the unused tail. For example, 3 input bytes give a 20-byte buffer; 3 bytes
        // out leave 17, so the result is cut to 3.
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t mHandle;
};

const Converter& ToMacRoman()
{
    // Built on first use and kept for the process; a function-local static is initialized once
    // even with concurrent callers.
    static const Converter converter("MACINTOSH", "UTF-8");
    return converter;
}

const Converter& FromMacRomanConverter()
{
    static const Converter converter("UTF-8", "MACINTOSH");
    return converter;
}

const Converter& ToCP932()
{
    static const Converter converter("CP932", "UTF-8");
    return converter;
}

// Where Mac Japanese and CP932 differ in single bytes.
struct JapaneseByte {
    UChar32 character;
    char byte;
};
constexpr JapaneseByte kMacJapaneseBytes[] = {
    {0x00A5, '\x5C'}, {0x005C, '\x80'}, {0x00A0, '\xA0'}, {0x00A9, '\xFD'}, {0x2122, '\xFE'}, {0x2026, '\xFF'},
};

std::optional<std::string> Utf8FromUtf16(std::u16string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Three UTF-8 bytes per UTF-16 unit covers every character, since a surrogate pair takes four
    // bytes for two units. The extra byte leaves room for the terminating zero.
    std::string out(text.size() * 3 + 1, '\0');
    u_strToUTF8(out.data(), int32_t(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                int32_t(text.size()), &status);
    // Lone surrogates fail here, and UnicodeFromDisk makes them for bytes that are not UTF-8; this
    // failure is what sends TextBytes to its UTF-16 form.
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(std::size_t(length));
    return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // One UTF-8 byte never yields more than one UTF-16 unit: four bytes give at most two units.
    std::u16string out(text.size() + 1, u'\0');
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length, text.data(),
                  int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(std::size_t(length));
    return out;
}

std::optional<std::string> MacJapaneseFromUtf8(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c;
        const std::size_t start = i;
        // U8_NEXT moves i past the character and sets c negative for malformed UTF-8, which
        // rejects the whole name.
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, text.size(), c);
        if (c < 0)
            return std::nullopt;
        const auto special = std::find_if(std::begin(kMacJapaneseBytes), std::end(kMacJapaneseBytes),
                                          [c](const JapaneseByte& entry) { return entry.character == c; });
        if (special != std::end(kMacJapaneseBytes)) {
            out += special->byte;
            continue;
        }
        // Each character is converted alone, so the table above wins character by character. A
        // character that CP932 lacks fails the whole name.
        const auto converted = ToCP932().Convert(text.substr(start, i - start));
        if (!converted)
            return std::nullopt;
        out += *converted;
    }
    return out;
}

// The names made so far that do not read as Mac Roman (Mac Japanese long names,
// short forms) and the text each stands for, stored as TextBytes gives it; empty
// where two texts made the same name.
// Found by a view of the name: a lookup per item allocates nothing.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using MadeNameTable = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;

MadeNameTable& MadeNames()
{
    // Filled by RememberMadeName and read by UnicodeFromMacName for as long as the process runs.
    static MadeNameTable names;
    return names;
}

// A made name's text in few bytes: UTF-8, half of UTF-16 for the names of a large
// folder; text that has no UTF-8 form (from a name on disk that is not UTF-8) as its
// UTF-16 units after a byte 0xFF, which UTF-8 never holds.
constexpr char kUtf16Mark = '\xFF';

std::string TextBytes(std::u16string_view text)
{
    if (const auto utf8 = Utf8FromUtf16(text))
        return std::string(utf8->data(), utf8->size());
    std::string bytes(1, kUtf16Mark);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    return bytes;
}

std::u16string TextFromBytes(std::string_view bytes)
{
    // An empty entry, or UTF-8 that fails to convert, reads as empty text.
    if (bytes.empty() || bytes[0] != kUtf16Mark)
        return Utf16FromUtf8(bytes).value_or(u"");
    // Example: the mark followed by 6 bytes gives 3 units; an odd trailing byte is dropped by the
    // division.
    std::u16string text((bytes.size() - 1) / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data() + 1, text.size() * sizeof(char16_t));
    return text;
}

// ASCII reads the same in UTF-8, UTF-16, Mac Roman and every normal form: such names,
// most of a volume's, need no conversion.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> text)
{
    // c > 0 excludes NUL. For a signed char it also excludes bytes from 0x80 up, which are
    // negative; the unsigned comparison catches them for other character types.
    return std::all_of(text.begin(), text.end(), [](Char c) { return c > 0 && UInt32(c) < 0x80; });
}

std::u16string Normalized(const UNormalizer2* normalizer, std::u16string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::u16string out(text.size() * 3 + 1, u'\0');
    const int32_t length = unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(text.data()),
                                            int32_t(text.size()), reinterpret_cast<UChar*>(out.data()),
                                            int32_t(out.size()), &status);
    // When three units per input unit are not enough, ICU reports failure and the text comes back
    // unnormalized.
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(std::size_t(length));
    return out;
}

} // namespace

std::optional<std::u16string> UnicodeFromDisk(std::string_view bytes)
{
    // Bytes that are not UTF-8 stand as lone low surrogates U+DC80..U+DCFF, so every
    // name has a Unicode name that leads back to its own bytes.
    std::u16string text;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(data, i, bytes.size(), c);
        // Only the first byte of a malformed sequence is used up, so the next byte is tried as the
        // start of a character. For example, a lone 0xE9 becomes U+DCE9.
        if (c < 0) {
            i = start + 1;
            c = data[start] >= 0x80 ? 0xDC00 + data[start] : 0xFFFD;
        }
        // A colon on disk shows as a slash in the name; DiskFromUnicode turns it back into a
        // colon.
        if (c == u':')
            c = u'/';
        if (c <= 0xFFFF) {
            text += char16_t(c);
        } else {
            text += char16_t(U16_LEAD(c));
            text += char16_t(U16_TRAIL(c));
        }
    }
    // Empty names and names longer than kUnicodeNameLimit UTF-16 units have no Unicode name.
    if (text.empty() || text.size() > kUnicodeNameLimit)
        return std::nullopt;
    return text;
}

std::optional<std::string> DiskFromUnicode(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return std::nullopt;
    std::string bytes;
    bytes.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        UChar32 c;
        U16_NEXT(name.data(), i, name.size(), c);
        // A colon or NUL cannot come from UnicodeFromDisk, so such a name has no disk form.
        if (c == u':' || c == 0)
            return std::nullopt;
        if (c < 0x80 && c != u'/') {
            bytes += char(c);
        } else if (c == u'/') {
            bytes += ':';
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            bytes += char(c - 0xDC00);
        } else if (U_IS_SURROGATE(c)) {
            return std::nullopt;
        } else {
            char buffer[4];
            std::size_t length = 0;
            U8_APPEND_UNSAFE(buffer, length, c);
            bytes.append(buffer, length);
        }
    }
    return bytes;
}

std::u16string NormalizedNFC(std::u16string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    return Normalized(unorm2_getNFCInstance(&status), text);
}

std::optional<std::string> LongNameFromUnicode(std::u16string_view text, std::size_t limit)
{
    // ASCII passes unchanged, since its byte count equals its unit count for the limit check.
    if (IsAscii(text)) {
        if (text.empty() || text.size() > limit)
            return std::nullopt;
        return std::string(text.begin(), text.end());
    }
    // The composed form lets accented letters reach the converter as the single characters that
    // Mac Roman holds.
    const auto utf8 = Utf8FromUtf16(NormalizedNFC(text));
    if (!utf8)
        return std::nullopt;
    auto converted = ToMacRoman().Convert(*utf8);
    const bool japanese = !converted;
    // Only text that Mac Roman cannot hold is tried as Mac Japanese and remembered; a Mac Roman
    // name reads back without the table.
    if (japanese)
        converted = MacJapaneseFromUtf8(*utf8);
    if (!converted || converted->empty() || converted->size() > limit)
        return std::nullopt;
    if (japanese)
        RememberMadeName(*converted, text);
    return converted;
}

std::u16string UnicodeFromMacRoman(std::string_view text)
{
    if (IsAscii(text))
        return std::u16string(text.begin(), text.end());
    const auto utf8 = FromMacRomanConverter().Convert(text);
    return utf8 ? Utf16FromUtf8(*utf8).value_or(u"") : u"";
}

void RememberMadeName(const std::string& name, std::u16string_view text)
{
    auto& names = MadeNames();
    // A bound, not a cache policy: a volume has far fewer such names.
    if (names.size() >= 100000)
        names.clear();
    std::string bytes = TextBytes(text);
    const auto [it, added] = names.try_emplace(name, std::move(bytes));
    // The same text made again keeps its entry. Different text empties the entry, and it stays
    // empty even if the first text returns, since an empty entry never matches.
    if (!added && it->second != TextBytes(text))
        it->second.clear();
}

std::u16string UnicodeFromMacName(std::string_view name)
{
    const auto& names = MadeNames();
    const auto it = names.find(name);
    return it != names.end() && !it->second.empty() ? TextFromBytes(it->second) : UnicodeFromMacRoman(name);
}

std::optional<std::string> EncodeCharacter(char32_t c, UInt32 encoding)
{
    char utf8[4];
    std::size_t length = 0;
    U8_APPEND_UNSAFE(utf8, length, UChar32(c));
    const std::string_view text(utf8, length);
    // Encoding 0 selects Mac Roman; any other value selects Mac Japanese.
    return encoding == 0 ? ToMacRoman().Convert(text) : MacJapaneseFromUtf8(text);
}

std::u16string UnicodeFromMacJapanese(std::string_view text, bool* usedFallbacks)
{
    static const Converter fromCP932("UTF-8", "CP932");
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const UInt8 byte = UInt8(text[i]);
        const auto special = std::find_if(std::begin(kMacJapaneseBytes), std::end(kMacJapaneseBytes),
                                          [byte](const JapaneseByte& entry) { return UInt8(entry.byte) == byte; });
        if (special != std::end(kMacJapaneseBytes)) {
            out += char16_t(special->character);
            ++i;
            continue;
        }
        // Lead bytes of CP932's two-byte characters. A lead byte at the very end is converted
        // alone, fails, and gives U+FFFD.
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        const std::size_t length = lead && i + 1 < text.size() ? 2 : 1;
        const auto utf8 = fromCP932.Convert(text.substr(i, length));
        const auto utf16 = utf8 ? Utf16FromUtf8(*utf8) : std::nullopt;
        if (utf16 && !utf16->empty()) {
            out += *utf16;
        } else {
            out += u'\uFFFD';
            *usedFallbacks = true;
        }
        i += length;
    }
    return out;
}

std::optional<std::string> LongNameFromDisk(std::string_view bytes)
{
    // An ASCII name on disk is its own Mac name with colons as slashes; for example, a:b becomes
    // a/b.
    if (IsAscii(bytes)) {
        if (bytes.empty() || bytes.size() > kLongNameLimit)
            return std::nullopt;
        std::string longName(bytes);
        std::replace(longName.begin(), longName.end(), ':', '/');
        return longName;
    }
    const auto unicode = UnicodeFromDisk(bytes);
    return unicode ? LongNameFromUnicode(*unicode) : std::nullopt;
}

bool LeadsBackTo(const std::string& name, std::string_view bytes)
{
    // True only when the Mac name converts back to exactly these bytes. It is false when the table
    // maps the name to other text, or when the text has no disk form.
    return DiskFromUnicode(UnicodeFromMacName(name)) == bytes;
}

std::string ShortCatalogName(const std::optional<std::string>& longName, std::string_view bytes, UInt32 nodeID)
{
    char id[16];
    // The node ID in hex sets apart the short names of different items; for example, node 255
    // gives #FF.
    std::snprintf(id, sizeof id, "#%X", unsigned(nodeID));
    // The prefix comes from the long name, else from the plain ASCII start of the bytes.
    std::string base;
    if (longName) {
        base = *longName;
    } else {
        for (char c : bytes) {
            if (c < 0x20 || c > 0x7E)
                break;
            base += c;
        }
    }
    std::string extension;
    const auto dot = base.rfind('.');
    // An extension counts when its dot is not first and the extension is at most eight characters
    // including the dot, as ".jpeg" is.
    if (dot != std::string::npos && dot > 0 && base.size() - dot <= 8)
        extension = base.substr(dot);
    std::string prefix = base.substr(0, base.size() - extension.size());
    // The room left for the prefix is the limit less the id and the extension. For example, #FF
    // with .jpeg takes 8 characters from the limit.
    const std::size_t room = kCatalogNameLimit - std::strlen(id) - extension.size();
    if (prefix.size() > room)
        prefix.resize(room);
    return prefix + id + extension;
}

std::string FromPascal(ConstStr255Param name)
{
    // A null name reads as empty; otherwise the first byte gives the length.
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

void ToPascal(std::string_view text, StringPtr out)
{
    // Text over 255 bytes is cut, since one length byte holds at most 255. out needs room for up
    // to 256 bytes.
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

} // namespace MacNames
