// The two settings files at their worst sizes: a settled hand's history
// entry written on top of an 8 MB "info.kb" (the table waits for it) and
// read back from it, and the quick-phrase window filled from a 1 MB
// "chat.ini" of 200 phrases.
// Real time: the history write ends with the file flushed to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chat/quick_phrases.h"
#include "platform/gbk.h"
#include "scoring/history_file.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "settings_file_bench.XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~TempDir() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The lists of a won hand: 27 lines per seat column, one final line each.
ResultLists WonHand() {
  ResultLists lists;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 27; ++i) lists[k].push_back("   房间条数:  " + std::to_string(i) + "  清一色  59嘴");
    lists[k + 4].push_back("最终分：" + std::to_string(1200 - 400 * k) + "金币");
  }
  return lists;
}

// An "info.kb" of at least `bytes`, written as the client writes it, one
// won hand per section; returns the number of hands in it.
int WriteHistoryOf(const std::string& path, size_t bytes) {
  const ResultLists lists = WonHand();
  std::string text;
  int hands = 0;
  while (text.size() < bytes) {
    text += "[juNum:" + std::to_string(++hands) + "]\r\n";
    for (int k = 0; k < kResultLists; ++k) {
      const std::string count = "count( " + std::to_string(k) + " )";
      text += count + "=" + std::to_string(lists[k].size()) + "\r\n";
      for (size_t i = 0; i < lists[k].size(); ++i)
        text += count + "( " + std::to_string(i) + " )=" + Utf8ToGbk(lists[k][i]) + "\r\n";
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return hands;
}

void BM_HistoryEntryOnTopOf8MB(benchmark::State& state) {
  TempDir dir;
  const std::string base = dir.Path() + "/base.kb";
  const int hands = WriteHistoryOf(base, 8 << 20);
  classIniFile file;
  file.INIFileName = dir.Path() + "/info.kb";
  const ResultLists lists = WonHand();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(base, file.INIFileName, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    WriteHistoryEntry(file, hands + 1, lists);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(base)) / (1 << 20);
}
BENCHMARK(BM_HistoryEntryOnTopOf8MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The history board showing the last hand of the same file.
void BM_ShowLastHistoryEntryOf8MB(benchmark::State& state) {
  TempDir dir;
  classIniFile file;
  file.INIFileName = dir.Path() + "/info.kb";
  const int hands = WriteHistoryOf(file.INIFileName, 8 << 20);
  ResultView view;
  for (auto _ : state) ShowHistoryEntry(file, hands, view);
  if (view.State[0].size() != 27) state.SkipWithError("the entry was not read");
}
BENCHMARK(BM_ShowLastHistoryEntryOf8MB)->Unit(benchmark::kMillisecond);

// 100 text and 100 voice phrases of about 5 KB each (a read gives the first
// 1023 bytes of each).
void BM_ReadChatIni1MB(benchmark::State& state) {
  TempDir dir;
  const std::string path = dir.Path() + "/chat.ini";
  std::string text;
  for (const char* section : {"Phrase1", "Phrase2"}) {
    text += std::string("[") + section + "]\r\nnum=100\r\n";
    for (int k = 1; k <= 100; ++k) text += std::to_string(k) + "=" + std::string(5200, 'a' + k % 26) + "\r\n";
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  classIniFile file;
  file.INIFileName = path;
  size_t phrases = 0;
  for (auto _ : state) {
    const IniContents ini = file.Read();
    phrases = ReadPhrases(ini, "Phrase1").size() + ReadPhrases(ini, "Phrase2").size();
    benchmark::DoNotOptimize(phrases);
  }
  if (phrases != 200) state.SkipWithError("the phrases were not all read");
  state.counters["file_MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ReadChatIni1MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tess
