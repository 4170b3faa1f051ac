// HexText.h: bytes as lowercase hexadecimal text, two digits a byte in byte order, the form the
// usage reports give identifiers in, and back.
#pragma once

#include <cstddef>
#include <string>

namespace WyHex {

inline std::string Encode(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Reads text made by Encode: exactly two lowercase digits for each of count bytes. false (out
// may be partly written) for any other text; out may be null to check the text only.
inline bool Decode(const std::string& text, unsigned char* out, size_t count) {
    if (text.size() != count * 2) return false;
    for (size_t i = 0; i < count; ++i) {
        unsigned value = 0;
        for (size_t j = 0; j < 2; ++j) {
            const char c = text[2 * i + j];
            const unsigned digit = (c >= '0' && c <= '9')   ? unsigned(c - '0')
                                   : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
                                                            : 16u;
            if (digit > 15) return false;
            value = value * 16 + digit;
        }
        if (out) out[i] = static_cast<unsigned char>(value);
    }
    return true;
}

}  // namespace WyHex
