// libFuzzer target for the settings reader: the input is a settings file
// as a person may have edited it, read as the quick phrases ("chat.ini"),
// as the history ("info.kb") or as any settings file, and then written to.
// Checks beyond the sanitizers: a value written reads back as written and
// leaves another key's value as it was; a history entry written reads back
// whole; the phrase and history readers stay inside their bounds.
//
// Input: a byte picking the reading (mod 3: settings, "chat.ini",
// "info.kb"; bit 3: the settings and the history are written to as well,
// which flushes to disk and so runs slowly), then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "chat/quick_phrases.h"
#include "core/ini_file.h"
#include "scoring/history_file.h"
#include "support/temp_dir.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Settings(tess::classIniFile& file, bool write) {
  const std::string other = file.GetIniKey("Phrase1", "num");
  for (const char* key : {"1", "2", "count( 0 )", "a"}) (void)file.GetIniKey("juNum:1", key);
  if (write && file.WriteIniKey("juNum:1", "count( 0 )( 0 )", "胡牌 总分：12金币")) {
    Check(file.GetIniKey("juNum:1", "count( 0 )( 0 )") == "胡牌 总分：12金币");
    Check(file.GetIniKey("Phrase1", "num") == other);
  }
}

void Phrases(const tess::classIniFile& file) {
  const tess::IniContents ini = file.Read();
  for (const char* section : {"Phrase1", "Phrase2"}) Check(tess::ReadPhrases(ini, section).size() <= tess::kMaxPhrases);
}

void History(tess::classIniFile& file, bool write) {
  tess::ResultView view;
  for (int n = 0; n < 3; ++n) {
    tess::ShowHistoryEntry(file, n, view);
    for (const auto& list : view.State) Check(list.size() <= tess::kMaxHistoryLines);
  }
  if (!write) return;
  // The next hand's entry, written on top of what is there, reads back.
  tess::ResultLists lists;
  for (int k = 0; k < tess::kResultLists; ++k) lists[k] = {"最终分：" + std::to_string(k) + "金币", "line"};
  tess::WriteHistoryEntry(file, 7, lists);
  tess::ResultView back;
  tess::ShowHistoryEntry(file, 7, back);
  Check(back.State == lists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = tess::test::MakeTempDir("fuzz-settings");
  if (size == 0) return 0;
  const int reading = data[0] % 3;
  tess::classIniFile file;
  file.INIFileName = dir + (reading == 1 ? "/chat.ini" : reading == 2 ? "/info.kb" : "/settings.ini");
  std::ofstream(file.INIFileName, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  const bool write = (data[0] & 8) != 0;
  if (reading == 0) Settings(file, write);
  if (reading == 1) Phrases(file);
  if (reading == 2) History(file, write);
  return 0;
}
