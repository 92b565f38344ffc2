/*
 * Stores the result window's lists in the settings file and restores them. Writing flattens all
 * lists into count and line keys and passes them to a single WriteIniKeys call. Showing reads the
 * file once into IniContents, colours the names from each seat's first final line, then checks
 * each list's count before copying its lines. Both sides build their keys with the same helpers,
 * so the spacing inside the keys must stay identical.
 */
#include "scoring/history_file.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/gbk.h"

namespace tess {

namespace {

std::string Section(int n) { return "juNum:" + std::to_string(n); }
std::string CountKey(int k) { return "count( " + std::to_string(k) + " )"; }
// LineKey(2, 5) gives "count( 2 )( 5 )".
std::string LineKey(int k, int i) { return CountKey(k) + "( " + std::to_string(i) + " )"; }

// The stored line count of list k; nullopt when missing or damaged.
std::optional<int> StoredCount(const IniContents& file, const std::string& section, int k) {
  std::string text = file.GetIniKey(section, CountKey(k));
  int count = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars skips no blanks, so the whole value must be a number: "12" passes, while "12a" or
  // an empty value give nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (count < 0 || count > kMaxHistoryLines) return std::nullopt;
  return count;
}

// Whether a final line "最终分：" + number + two-character unit holds a
// number above 0; a line of any other shape holds none.
bool FinalLineGained(std::string_view line) {
  // Counted in UTF-8 characters because the prefix and the unit are multibyte; more than six
  // characters are needed to leave room for a number.
  std::vector<std::string_view> chars = Utf8Chars(line);
  constexpr size_t kPrefix = 4, kUnit = 2;
  if (chars.size() <= kPrefix + kUnit) return false;
  const char* begin = chars[kPrefix].data();
  const char* end = chars[chars.size() - kUnit].data();
  double number = 0;
  // The number is the text between prefix and unit: "12.5" counts as gained, "0" or "-3" do not,
  // and trailing text after the number fails stop == end.
  auto [stop, error] = std::from_chars(begin, end, number);
  return error == std::errc() && stop == end && number > 0;
}

}  // namespace

void WriteHistoryEntry(classIniFile& file, int n, const ResultLists& lists) {
  std::vector<IniEntry> entries;
  for (int k = 0; k < kResultLists; ++k) {
    const std::vector<std::string>& lines = lists[k];
    entries.push_back({CountKey(k), std::to_string(lines.size())});
    for (size_t i = 0; i < lines.size(); ++i) entries.push_back({LineKey(k, static_cast<int>(i)), lines[i]});
  }
  file.WriteIniKeys(Section(n), entries);
}

void ShowHistoryEntry(const classIniFile& history, int n, ResultView& view) {
  if (n == 0) return;
  const IniContents file = history.Read();
  const std::string section = Section(n);
  view.StateColour.fill(kColumnTextColour);
  view.IdColour.fill(kOtherNameColour);
  // Lists 4..7 hold the seats' final lines, so list j colours the name of seat j - 4.
  for (int j = 4; j < kResultLists; ++j) {
    if (FinalLineGained(file.GetIniKey(section, LineKey(j, 0)))) view.IdColour[j - 4] = kWinnerNameColour;
  }
  for (int k = 0; k < kResultLists; ++k) {
    std::optional<int> count = StoredCount(file, section, k);
    // Returning rather than skipping leaves this list and every later one as it was.
    if (!count) return;
    std::vector<std::string>& lines = view.State[k];
    lines.resize(*count, " ");
    for (int i = 0; i < *count; ++i) {
      std::string line = file.GetIniKey(section, LineKey(k, i));
      // Lines missing from the file read back as empty and are stored as one space.
      lines[i] = line.empty() ? " " : line;
    }
  }
}

}  // namespace tess
