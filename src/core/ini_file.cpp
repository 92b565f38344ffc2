#include "core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gbk.h"

namespace tess {
namespace {

constexpr size_t kNpos = std::string_view::npos;

// A read gives at most this many bytes of value: the platform's buffer of
// 1024 bytes less its terminating zero.
constexpr size_t kValueLimit = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Position of the single-byte character `c` in GBK text. The trail byte of
// a double-byte character can equal an ASCII byte such as "]" and is
// skipped.
size_t FindGbkChar(std::string_view gbk, char c) {
  for (size_t i = 0; i < gbk.size(); ++i) {
    if (gbk[i] == c) return i;
    if (IsLeadByte(gbk[i])) ++i;
  }
  return kNpos;
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names in GBK, equal but for ASCII letter case; double-byte characters
// (whose trail bytes may look like letters) must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

bool HasBreakOrZero(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != kNpos; }

// Whether a GBK section or key can be written and looked up (see the
// header for the rules).
bool ValidSection(std::string_view section) {
  return !section.empty() && !HasBreakOrZero(section) && FindGbkChar(section, ']') == kNpos;
}

bool ValidKey(std::string_view key) {
  return !key.empty() && !HasBreakOrZero(key) && key.find('=') == kNpos && key.front() != '[' &&
         key.front() != ';';
}

// The first `limit` bytes of GBK text, less a double-byte character the cut
// would split.
std::string_view CutGbk(std::string_view gbk, size_t limit) {
  size_t end = 0;
  while (end < gbk.size()) {
    const size_t width = IsLeadByte(gbk[end]) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return gbk.substr(0, end);
}

// Where the first line starts: after a UTF-8 byte-order mark.
size_t FirstLineStart(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

struct Line {
  size_t begin;  // first byte
  size_t end;    // end of its text, before "\r\n" or "\n"
  size_t next;   // first byte of the following line
};

Line LineAt(std::string_view text, size_t begin) {
  const size_t lf = text.find('\n', begin);
  Line line{begin, lf == kNpos ? text.size() : lf, lf == kNpos ? text.size() : lf + 1};
  if (line.end > begin && text[line.end - 1] == '\r') --line.end;
  return line;
}

// What a line of the file holds.
struct ParsedLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  Line line{};
  size_t name_begin = 0, name_end = 0;  // section or key name, without blanks
  size_t value_begin = 0;               // a key's value: blanks after "=" skipped, up to line.end
};

ParsedLine ParseLine(std::string_view text, size_t begin) {
  ParsedLine p;
  p.line = LineAt(text, begin);
  const std::string_view content = text.substr(begin, p.line.end - begin);
  const std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed.front() == ';') return p;
  const size_t trimmed_at = begin + static_cast<size_t>(trimmed.data() - content.data());
  const size_t close = trimmed.front() == '[' ? FindGbkChar(trimmed, ']') : kNpos;
  std::string_view name;
  if (close != kNpos) {
    p.kind = ParsedLine::kSection;
    name = TrimBlanks(trimmed.substr(1, close - 1));
  } else {
    const size_t eq = content.find('=');
    if (eq == kNpos) return p;
    p.kind = ParsedLine::kKey;
    name = TrimBlanks(content.substr(0, eq));
    size_t value = eq + 1;
    while (value < content.size() && IsBlank(content[value])) ++value;
    p.value_begin = begin + value;
  }
  p.name_begin = name.empty() ? trimmed_at : begin + static_cast<size_t>(name.data() - content.data());
  p.name_end = p.name_begin + name.size();
  return p;
}

std::string_view NameOf(std::string_view text, const ParsedLine& p) {
  return text.substr(p.name_begin, p.name_end - p.name_begin);
}

// The bytes of the first section called `section`: from its header line up
// to the next header line or the end of the file.
struct SectionPlace {
  bool found = false;
  size_t begin = 0;
  size_t end = 0;
};

SectionPlace FindSection(std::string_view text, std::string_view section) {
  SectionPlace place;
  for (size_t pos = FirstLineStart(text); pos < text.size();) {
    const ParsedLine p = ParseLine(text, pos);
    if (p.kind == ParsedLine::kSection) {
      if (place.found) {
        place.end = pos;
        return place;
      }
      if (SameName(NameOf(text, p), section)) {
        place.found = true;
        place.begin = pos;
      }
    }
    pos = p.line.next;
  }
  place.end = text.size();
  return place;
}

// Where a key is, or would go, in the text of one section (its header line
// first).
struct KeyPlace {
  bool key_found = false;
  size_t value_begin = 0;  // key found: its value, blanks after "=" skipped
  size_t value_end = 0;    // key found: the end of the line's text
  size_t insert_at = 0;    // key not found: after the section's last key line
};

KeyPlace FindKeyInSection(std::string_view section_text, std::string_view key) {
  KeyPlace place;
  for (size_t pos = 0; pos < section_text.size();) {
    const ParsedLine p = ParseLine(section_text, pos);
    pos = p.line.next;
    if (p.kind == ParsedLine::kSection) {
      place.insert_at = pos;
      continue;
    }
    if (p.kind != ParsedLine::kKey) continue;
    place.insert_at = pos;
    if (!SameName(NameOf(section_text, p), key)) continue;
    place.key_found = true;
    place.value_begin = p.value_begin;
    place.value_end = p.line.end;
    break;
  }
  return place;
}

// Ends the last line of `text` before a line is added behind it: a file
// may lack the final line break, or end in a carriage return alone, which
// a line feed completes (a second return would become part of the line).
void EndLastLine(std::string& text, std::string_view eol) {
  if (text.empty() || text.back() == '\n') return;
  if (text.back() == '\r') text += '\n';
  else text += eol;
}

// Stores one key in the text of its section (see FindKeyInSection). A
// section at the end of the file may lack the final line break; it gets
// one before the added line.
void StoreKey(std::string& section_text, std::string_view key, std::string_view value, std::string_view eol) {
  const KeyPlace place = FindKeyInSection(section_text, key);
  if (place.key_found) {
    section_text.replace(place.value_begin, place.value_end - place.value_begin, value);
    return;
  }
  const std::string line = std::string(key) + "=" + std::string(value) + std::string(eol);
  if (place.insert_at == section_text.size()) {
    EndLastLine(section_text, eol);
    section_text += line;
  } else {
    section_text.insert(place.insert_at, line);
  }
}

// The line ending of the file's first line; CRLF when it has none.
std::string_view LineEnding(std::string_view text) {
  const size_t lf = text.find('\n');
  return lf != kNpos && (lf == 0 || text[lf - 1] != '\r') ? "\n" : "\r\n";
}

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return n == 0 ? ReadResult::kRead : ReadResult::kFailed;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Flushes the rename to disk; the new file is in place whether or not this
// succeeds, so its result does not matter.
void SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Replaces the file at `path` with `text` through a temporary file beside
// it, so that the old file stays whole until the new one is on disk.
bool ReplaceFile(const std::string& path, std::string_view text) {
  const std::string temp = path + ".tmp";
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = open(temp.c_str(), kFlags, 0600);
  if (fd < 0 && errno == EEXIST && unlink(temp.c_str()) == 0) fd = open(temp.c_str(), kFlags, 0600);
  if (fd < 0) return false;
  struct stat old;
  bool ok = stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncDirectoryOf(path);
  return true;
}

}  // namespace

bool classIniFile::WriteIniKey(std::string_view section, std::string_view key, std::string_view value) {
  const IniEntry entry{std::string(key), std::string(value)};
  return WriteIniKeys(section, std::span<const IniEntry>(&entry, 1));
}

bool classIniFile::WriteIniKeys(std::string_view section, std::span<const IniEntry> entries) {
  const std::string gbk_section = Utf8ToGbk(TrimBlanks(section));
  std::vector<std::pair<std::string, std::string>> gbk_entries;
  for (const IniEntry& e : entries) {
    std::string key = Utf8ToGbk(TrimBlanks(e.key));
    std::string value = Utf8ToGbk(e.value);
    if (ValidSection(gbk_section) && ValidKey(key) && !HasBreakOrZero(value))
      gbk_entries.emplace_back(std::move(key), std::move(value));
  }
  const bool all_valid = gbk_entries.size() == entries.size();
  if (gbk_entries.empty()) return all_valid;

  std::string text;
  if (ReadWholeFile(INIFileName, text) == ReadResult::kFailed) return false;
  // The edits touch only the section's own bytes (a new section goes at the
  // end of the file), so they are made on a copy of those alone.
  const std::string eol(LineEnding(text));
  const SectionPlace place = FindSection(text, gbk_section);
  std::string section_text;
  if (place.found) {
    section_text = text.substr(place.begin, place.end - place.begin);
  } else {
    EndLastLine(text, eol);
    section_text = "[" + gbk_section + "]" + eol;
  }
  for (const auto& [key, value] : gbk_entries) StoreKey(section_text, key, value, eol);
  if (place.found) text.replace(place.begin, place.end - place.begin, section_text);
  else text += section_text;
  return ReplaceFile(INIFileName, text) && all_valid;
}

std::string classIniFile::GetIniKey(std::string_view section, std::string_view key) const {
  return Read().GetIniKey(section, key);
}

IniContents classIniFile::Read() const {
  IniContents contents;
  std::string& text = contents.text_;
  if (ReadWholeFile(INIFileName, text) != ReadResult::kRead) {
    text.clear();
    return contents;
  }
  for (size_t pos = FirstLineStart(text); pos < text.size();) {
    const ParsedLine p = ParseLine(text, pos);
    pos = p.line.next;
    if (p.kind == ParsedLine::kSection) {
      contents.sections_.push_back({{p.name_begin, p.name_end}, {}});
    } else if (p.kind == ParsedLine::kKey && !contents.sections_.empty()) {
      contents.sections_.back().keys.push_back({{p.name_begin, p.name_end}, {p.value_begin, p.line.end}});
    }
  }
  return contents;
}

std::string IniContents::GetIniKey(std::string_view section, std::string_view key) const {
  const std::string gbk_section = Utf8ToGbk(TrimBlanks(section));
  const std::string gbk_key = Utf8ToGbk(TrimBlanks(key));
  if (!ValidSection(gbk_section) || !ValidKey(gbk_key)) return {};
  const std::string_view text = text_;
  auto at = [&](Span s) { return text.substr(s.begin, s.end - s.begin); };
  for (const Section& s : sections_) {
    if (!SameName(at(s.name), gbk_section)) continue;
    for (const Key& k : s.keys) {
      if (!SameName(at(k.name), gbk_key)) continue;
      std::string value(CutGbk(TrimBlanks(at(k.value)), kValueLimit));
      std::erase(value, '\0');
      return GbkToUtf8(value);
    }
    return {};  // only the first section of that name counts
  }
  return {};
}

}  // namespace tess
