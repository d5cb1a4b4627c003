/*
 * Reads JSON by recursive descent over a text view, with one position that moves forward and is
 * not set back. read_value looks at the first character and hands over to the reader for that kind
 * of value; arrays and objects call read_value again for what they hold. A reader that fails
 * returns nullopt, and each caller passes that on, so one bad element refuses the whole text.
 * whole() comes last, with the check that nothing but white space is left.
 */
#include "tests/apps/json_reader.hpp"

#include <cctype>

namespace cambio::testing {
namespace {

// Holds only a view, so the text must outlive the Reader. The position is not reset, so one Reader
// serves one text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Json> whole() {
    std::optional<Json> value = read_value();
    skip_space();
    // For the text 1 2 the value 1 is read well, but the position stops at 2 of 3, and the text is
    // refused.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // White space is skipped even when c is not found, but no other character is used up, so a
  // caller can try one character after another.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::optional<Json> read_value() {
    skip_space();
    if (at_ >= text_.size()) return std::nullopt;
    const char c = text_[at_];
    if (c == '"') {
      std::optional<std::string> s = read_string();
      if (!s) return std::nullopt;
      return Json{Json::Kind::kString, *s, {}, {}};
    }
    if (c == '[') return read_array();
    if (c == '{') return read_object();
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0) return read_number();
    for (const std::string_view literal : {"true", "false", "null"}) {
      // substr stops at the end of the text, so a cut-off word such as tru just fails to match.
      // Letters after a literal are left for the caller, which finds no comma, bracket or end
      // there.
      if (text_.substr(at_, literal.size()) == literal) {
        at_ += literal.size();
        return Json{Json::Kind::kLiteral, std::string(literal), {}, {}};
      }
    }
    return std::nullopt;
  }

  std::optional<Json> read_number() {
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '.' ||
            text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-'))
      ++at_;
    // Nothing followed the sign, so a lone minus is no number.
    if (at_ == digits) return std::nullopt;
    return Json{Json::Kind::kNumber, std::string(text_.substr(start, at_ - start)), {}, {}};
  }

  // Takes code points up to 0xFFFF, the most four hex digits can give, and writes one to three
  // bytes. 0xE9 becomes C3 A9 and 0x20AC becomes E2 82 AC.
  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::optional<std::string> read_string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      // Characters are read directly here and not through take(), which would drop the blanks
      // inside the string.
      const char c = text_[at_++];
      if (c == '"') return out;
      // JSON wants control characters escaped. The cast matters where char is signed: without it,
      // bytes from 0x80 up would be negative and be refused as well.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return std::nullopt;
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            if (std::isxdigit(static_cast<unsigned char>(h)) == 0) return std::nullopt;
            // Each digit shifts the value by four bits: 20AC goes through 2, 32 and 522 to 8364.
            // Lowering the case first lets one subtraction serve both A and a.
            code = code * 16 + static_cast<unsigned>(
                                   std::isdigit(static_cast<unsigned char>(h)) != 0
                                       ? h - '0'
                                       : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
          }
          append_utf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  std::optional<Json> read_array() {
    Json array{Json::Kind::kArray, {}, {}, {}};
    take('[');
    // The empty array is settled before the loop, because the loop demands an item each time
    // round. That is also why [1,] is refused: after the comma read_value meets the bracket.
    if (take(']')) return array;
    do {
      std::optional<Json> item = read_value();
      if (!item) return std::nullopt;
      array.items.push_back(std::move(*item));
    } while (take(','));
    if (!take(']')) return std::nullopt;
    return array;
  }

  std::optional<Json> read_object() {
    Json object{Json::Kind::kObject, {}, {}, {}};
    take('{');
    if (take('}')) return object;
    do {
      skip_space();
      std::optional<std::string> name = read_string();
      if (!name || !take(':')) return std::nullopt;
      std::optional<Json> value = read_value();
      if (!value) return std::nullopt;
      // Names are not checked for repeats; both members are kept, and member() finds the first.
      object.members.emplace_back(std::move(*name), std::move(*value));
    } while (take(','));
    if (!take('}')) return std::nullopt;
    return object;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// A value that is not an object has no members and so gives nullptr. The pointer leads into this
// Json and is good only while it lives and its members do not change.
const Json* Json::member(std::string_view name) const {
  for (const auto& [member_name, value] : members)
    if (member_name == name) return &value;
  return nullptr;
}

std::optional<Json> read_json(std::string_view text) { return Reader(text).whole(); }

}  // namespace cambio::testing
