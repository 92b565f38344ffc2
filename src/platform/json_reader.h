// A small JSON reader for the documents the programs write (traces, scene
// dumps, game records). Parse() returns nullopt on any syntax error or
// trailing text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// A tagged value: only the members that match type are filled, and the rest keep their defaults,
// which lets SameJson compare every member whatever the type.
struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> fields;

  bool IsNull() const { return type == Type::kNull; }
  // The field `key` of an object; a null value when there is none.
  const JsonValue& operator[](const std::string& key) const {
    // One shared null that lives for the whole program, so the returned reference stays valid and
    // lookups chain: v["a"]["b"] with no "a" yields null again.
    static const JsonValue kNone;
    auto it = fields.find(key);
    return it == fields.end() ? kNone : it->second;
  }
  bool Has(const std::string& key) const { return fields.count(key) > 0; }
  // A number within [lo, hi] (its whole part), else `fallback`: a value
  // read from a file never reaches a conversion it overflows.
  int64_t Int(int64_t lo, int64_t hi, int64_t fallback) const {
    // The negated test also sends NaN to the fallback, since every comparison with NaN is false;
    // e.g. 3.9 in [0, 10] gives 3, while 12 gives the fallback.
    if (type != Type::kNumber || !(number >= static_cast<double>(lo) && number <= static_cast<double>(hi)))
      return fallback;
    return static_cast<int64_t>(number);
  }
};

// Same type and same contents, fields compared by name (their order in the
// text does not matter).
inline bool SameJson(const JsonValue& a, const JsonValue& b) {
  if (a.type != b.type || a.boolean != b.boolean || a.number != b.number || a.text != b.text ||
      a.items.size() != b.items.size() || a.fields.size() != b.fields.size())
    return false;
  for (size_t i = 0; i < a.items.size(); ++i)
    if (!SameJson(a.items[i], b.items[i])) return false;
  // The field counts already match, so looking up each key of a in b is enough.
  for (const auto& [key, value] : a.fields) {
    auto it = b.fields.find(key);
    if (it == b.fields.end() || !SameJson(value, it->second)) return false;
  }
  return true;
}

class JsonReader {
 public:
  // Parses one value and then allows only whitespace, so "1 2" or "{}x" yields nullopt.
  static std::optional<JsonValue> Parse(std::string_view s) {
    JsonReader r(s);
    JsonValue v;
    if (!r.Value(v)) return std::nullopt;
    r.Space();
    if (r.i_ != s.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(std::string_view s) : s_(s) {}

  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // Whitespace is skipped before the test, so separators may have spaces around them; on a
  // mismatch the position stays after the spaces.
  bool Eat(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    // substr stops at the end of the text, so a tail too short simply fails to match.
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  bool Value(JsonValue& v) {
    Space();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') return Object(v);
    if (c == '[') return Array(v);
    if (c == '"') {
      v.type = JsonValue::Type::kString;
      return String(v.text);
    }
    // Nothing to set: a new JsonValue is already kNull.
    if (Word("null")) return true;
    if (Word("true") || Word("false")) {
      v.type = JsonValue::Type::kBool;
      // After "true", four back is 't'; after "false", four back is 'a', so false results.
      v.boolean = s_[i_ - 4] == 't';
      return true;
    }
    // The view has no terminating zero, so strtod reads a bounded, zero-ended copy of at most 40
    // characters.
    std::string num(s_.substr(i_, std::min<size_t>(40, s_.size() - i_)));
    char* end = nullptr;
    v.number = std::strtod(num.c_str(), &end);
    // No characters consumed means no number starts here.
    if (end == num.c_str()) return false;
    v.type = JsonValue::Type::kNumber;
    // Advances by exactly what strtod consumed, e.g. 3 for "1.5,".
    i_ += end - num.c_str();
    return true;
  }

  bool Object(JsonValue& v) {
    v.type = JsonValue::Type::kObject;
    ++i_;
    // Eat skips spaces, so "{ }" is an empty object.
    if (Eat('}')) return true;
    do {
      std::string key;
      Space();
      // Keys must be quoted; String is entered only once the opening quote has been seen.
      if (i_ >= s_.size() || s_[i_] != '"' || !String(key) || !Eat(':')) return false;
      // The lookup creates the field, which is then filled in place.
      if (!Value(v.fields[key])) return false;
    } while (Eat(','));
    return Eat('}');
  }

  bool Array(JsonValue& v) {
    v.type = JsonValue::Type::kArray;
    ++i_;
    if (Eat(']')) return true;
    do {
      // Appended first and then parsed in place, so nested data is not copied.
      v.items.emplace_back();
      if (!Value(v.items.back())) return false;
    } while (Eat(','));
    return Eat(']');
  }

  bool String(std::string& out) {
    ++i_;  // opening quote
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // Raw control characters below space are refused; inside strings they must be escaped.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (i_ + 4 > s_.size()) return false;
          unsigned cp = std::strtoul(std::string(s_.substr(i_, 4)).c_str(), nullptr, 16);
          i_ += 4;
          if (cp < 0x80) {
            out += static_cast<char>(cp);
          } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
          } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
          }
          break;
        }
        default: return false;
      }
    }
    // Text ending before the closing quote is a syntax error.
    if (i_ >= s_.size()) return false;
    ++i_;  // closing quote
    return true;
  }

  // Not owned: the text must outlive the reader, which Parse ensures by using the reader only
  // during the call; results hold copied strings.
  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace tess
