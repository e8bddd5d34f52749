// Code page 437, the PC's character set: every byte value has a glyph, control bytes included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that shows byte `b` as the PC draws it.
char32_t Cp437ToUnicode(uint8_t b);

// The byte that shows `c`, or -1 when code page 437 has no glyph for it.
int UnicodeToCp437(char32_t c);

// UTF-8 text of CP437 bytes.
std::string Utf8FromCp437(std::string_view bytes);

// CP437 bytes of UTF-8 text; false when a character has no CP437 glyph or the UTF-8 is bad.
bool Cp437FromUtf8(std::string_view utf8, std::string& bytes);

// Appends the UTF-8 encoding of `c`.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 character from the front of `in`: its length in bytes (0 when more bytes
// are needed, -1 when the bytes are not UTF-8).
int DecodeUtf8(std::string_view in, char32_t& c);

}  // namespace pc
