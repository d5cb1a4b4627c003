/*
 * Converts text between the host's single-byte code page and UTF-8. Bytes below 0x80 follow fixed
 * rules; those from 0x80 up go through a 128-entry table that iconv fills for the page the
 * environment names. Both directions share that cached table: host to UTF-8 indexes it by byte,
 * while UTF-8 to host decodes one character at a time, searches the table for its byte and refuses
 * the whole text at the first character it cannot place.
 */
#include "host/printing/code_page.hpp"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace cambio::host {
namespace {

// 0x00 to 0x1F as a DOS screen shows them.
constexpr std::array<char16_t, 32> kControls = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

constexpr char16_t kDelete = u'\u2302';  // 0x7F

constexpr const char* kDefaultCodePage = "CP850";
constexpr char32_t kUnknown = u'\uFFFD';

bool is_c1_control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// The characters of the bytes 0x80 to 0xFF in a code page, read through iconv; false when iconv
// does not know the page.
bool load_upper_half(const std::string& page, std::array<char32_t, 128>& table) {
  const iconv_t converter = ::iconv_open("UTF-32LE", page.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  for (std::size_t byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // One byte must give exactly one 4-byte character, which leaves 4 of the 8 output bytes free;
    // an error or any other output length makes the entry U+FFFD.
    const std::size_t done = ::iconv(converter, &in_at, &in_left, &out_at, &out_left);
    const char32_t character =
        done == static_cast<std::size_t>(-1) || out_left != sizeof out - 4
            ? kUnknown
            : static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
    // A page that gives a byte a C1 control (ISO-8859-1's 0x9B is CSI) gives it no character
    // that may reach a terminal.
    table[byte - 0x80] = is_c1_control(character) ? kUnknown : character;
  }
  ::iconv_close(converter);
  return true;
}

// The table of the code page the setting names, made once per page.
const std::array<char32_t, 128>& upper_half() {
  static std::string loaded;
  static std::array<char32_t, 128> table{};
  const char* setting = std::getenv("CAMBIO_HOST_CODE_PAGE");
  const std::string page = setting != nullptr && *setting != '\0' ? setting : kDefaultCodePage;
  // The setting is read on each call, so a changed name refills the same table in place, and
  // references handed out earlier then show the new page.
  if (page == loaded) return table;
  if (!load_upper_half(page, table)) {
    static bool warned = false;
    if (!warned) {
      std::fprintf(stderr, "cambio: the code page %s is not known; the host's text is read as %s\n",
                   page.c_str(), kDefaultCodePage);
      warned = true;
    }
    load_upper_half(kDefaultCodePage, table);
  }
  // The requested name is stored even when the default was loaded for it, so an unknown page is
  // not tried again on each call.
  loaded = page;
  return table;
}

// U+00E1 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x21 give C3 A1.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of a single-byte code page lies below 0x10000.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t host_character(unsigned char byte) {
  if (byte < 0x20) return kControls[byte];
  if (byte == 0x7F) return kDelete;
  if (byte < 0x80) return byte;
  return upper_half()[byte - 0x80];
}

std::string host_text_to_utf8(std::string_view host_text) {
  // Fetched once per text, because each call to upper_half reads the environment again.
  const std::array<char32_t, 128>& upper = upper_half();
  std::string out;
  out.reserve(host_text.size());
  for (const char c : host_text) {
    const auto byte = static_cast<unsigned char>(c);
    append_utf8(out, byte >= 0x80 ? upper[byte - 0x80] : host_character(byte));
  }
  return out;
}

namespace {

// The next character of UTF-8 text, or U+FFFFFFFF for bytes that are no UTF-8.
char32_t next_character(std::string_view text, std::size_t* at) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  // A stray continuation byte, or a sequence cut off by the end of the text, uses up one byte
  // only, so the caller reports just that byte.
  if (length == 0 || *at + static_cast<std::size_t>(length) > text.size()) {
    *at += 1;
    return 0xFFFFFFFF;
  }
  // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t c = length == 1 ? char32_t{lead} : static_cast<char32_t>(lead & (0x7F >> length));
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[*at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      *at += 1;
      return 0xFFFFFFFF;
    }
    c = (c << 6) | static_cast<char32_t>(next & 0x3F);
  }
  *at += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

std::string utf8_to_host_text(std::string_view utf8, std::string* bad) {
  const std::array<char32_t, 128>& upper = upper_half();
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const char32_t c = next_character(utf8, &at);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    bool found = false;
    // The conditions on c keep controls and 0x7F out of the search, and stop a U+FFFD in the input
    // from matching a byte the page leaves unassigned.
    for (std::size_t b = 0; b < upper.size() && c >= 0x80 && c != kUnknown && c != 0xFFFFFFFF;
         ++b) {
      if (upper[b] == c) {
        out += static_cast<char>(0x80 + b);
        found = true;
        break;
      }
    }
    if (!found) {
      if (bad != nullptr) bad->assign(utf8.substr(start, at - start));
      // What was converted so far is dropped. Empty input returns an empty string too, but with
      // *bad cleared, so *bad tells the two apart.
      return {};
    }
  }
  if (bad != nullptr) bad->clear();
  return out;
}

}  // namespace cambio::host
