/*
 * Walks text one character at a time to mend, escape, measure or cut it. Decode is the shared
 * step: callers drop the length it reports, or one byte where that is 0, so that their loops move
 * on whatever the bytes are. Columns turns the same result into a width, which DisplayWidth sums
 * and CutToWidth spends. EscapedControls looks at bytes without decoding them.
 */
#include "sky/text/utf8.hpp"

#include <cstdint>

namespace quorvel::sky {

namespace {

struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;  // bytes; 0 when the bytes at the start are no character
};

// The character at the start of `text`, as UTF-8 defines the well-formed
// sequences (no overlong forms, no surrogates, nothing above U+10FFFF).
Decoded Decode(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Read with no size check: `text` must not be empty, which the callers' loops ensure.
  const unsigned char first = byte(0);
  if (first < 0x80) return {first, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1Fu;
    least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0Fu;
    least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07u;
    least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // The first byte's range does not rule out all bad codes: E0 80 80 gives 0, below `least`, and
  // F4 90 80 80 gives 0x110000.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

bool XmlAllows(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool Combining(char32_t c) {
  // Besides accents these ranges hold zero-width spaces and joiners, direction marks and variation
  // selectors, which take no column either.
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

// East Asian wide and fullwidth characters, and the emoji a terminal draws
// two columns wide.
bool Wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::size_t Columns(const Decoded& d) {
  if (d.length == 0) return 1;
  if (Combining(d.code)) return 0;
  return Wide(d.code) ? 2 : 1;
}

}  // namespace

std::string ValidUtf8(std::string_view text, bool* replaced) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const Decoded d = Decode(text);
    if (d.length == 0) {
      valid += ReplacementCharacter;
      // Set but never cleared, so that one flag can gather several calls; the caller starts it at
      // false.
      if (replaced != nullptr) *replaced = true;
      // One byte only, so that a good character right after a bad byte is kept: C3 41 gives
      // U+FFFD, then "A".
      text.remove_prefix(1);
      continue;
    }
    valid += text.substr(0, d.length);
    text.remove_prefix(d.length);
  }
  return valid;
}

std::string XmlText(std::string_view text, bool* replaced) {
  std::string xml;
  xml.reserve(text.size());
  while (!text.empty()) {
    const Decoded d = Decode(text);
    const std::size_t length = d.length == 0 ? 1 : d.length;
    // A well-formed character that XML bars goes whole, so that the three bytes of U+FFFF give one
    // U+FFFD, while malformed bytes give one each.
    if (d.length == 0 || !XmlAllows(d.code)) {
      xml += ReplacementCharacter;
      if (replaced != nullptr) *replaced = true;
    } else {
      switch (d.code) {
        case '&': xml += "&amp;"; break;
        case '<': xml += "&lt;"; break;
        case '>': xml += "&gt;"; break;
        case '"': xml += "&quot;"; break;
        case '\'': xml += "&apos;"; break;
        default: xml += text.substr(0, length);
      }
    }
    text.remove_prefix(length);
  }
  return xml;
}

std::string EscapedControls(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  const auto escape = [](std::string& out, unsigned char byte) {
    out.append("\\x").append(1, Hex[byte >> 4]).append(1, Hex[byte & 15]);
  };
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C2 also leads printable characters, such as the degree sign (C2 B0), so the second byte
    // decides. U+009B comes out as \xc2\x9b.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c1) {
      escape(shown, byte);
      escape(shown, static_cast<unsigned char>(text[++i]));
    } else if (byte < 0x20 || byte == 0x7F) {
      escape(shown, byte);
    } else {
      shown.push_back(text[i]);
    }
  }
  return shown;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const Decoded d = Decode(text);
    width += Columns(d);
    text.remove_prefix(d.length == 0 ? 1 : d.length);
  }
  return width;
}

std::string CutToWidth(std::string_view text, std::size_t width, std::string_view mark) {
  if (DisplayWidth(text) <= width) return std::string(text);
  // No room even for the mark; this also keeps `width - 1` below from wrapping round.
  if (width == 0) return "";
  std::string cut;
  std::size_t used = 0;
  while (!text.empty()) {
    const Decoded d = Decode(text);
    const std::size_t columns = Columns(d);
    // The last column is kept for the mark: "abcdefg" at width 5 gives "abcd~". A wide character
    // that does not fit whole is left out, so the result may be a column short. Combining marks
    // add 0 and stay with the character before them.
    if (used + columns > width - 1) break;
    const std::size_t length = d.length == 0 ? 1 : d.length;
    cut += text.substr(0, length);
    used += columns;
    text.remove_prefix(length);
  }
  return cut.append(mark);
}

}  // namespace quorvel::sky
