// HexText.h: bytes as lowercase hexadecimal text, two digits a byte in byte order, the form the
// usage reports give identifiers in.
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

}  // namespace WyHex
