// Lookups of program file names in a work folder of 66 entries, as the
// program makes them hundreds of times a run: a name that is not there
// (the folder's entries are looked through without case), a name there in
// another case, and a missing name after each change to the folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace {

struct TWorkFolder {
  std::string path;
  TWorkFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "holvane_lookup_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    for (int i = 0; i < 66; ++i) Touch(path + "/Layer" + std::to_string(i) + ".TMP");
  }
  ~TWorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  static void Touch(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) ::close(fd);
  }
};

void BM_MissingName(benchmark::State& state) {
  TWorkFolder w;
  const std::string name = w.path + "/RELAR1.TMR";
  for (auto _ : state) benchmark::DoNotOptimize(platform::OsPath(name));
}

void BM_NameInAnotherCase(benchmark::State& state) {
  TWorkFolder w;
  const std::string name = w.path + "/LAYER7.tmp";
  for (auto _ : state) benchmark::DoNotOptimize(platform::OsPath(name));
}

void BM_MissingNameAfterAChange(benchmark::State& state) {
  TWorkFolder w;
  const std::string name = w.path + "/RELAR1.TMR", scratch = w.path + "/Scratch.TMP";
  for (auto _ : state) {
    TWorkFolder::Touch(scratch);
    ::unlink(scratch.c_str());
    benchmark::DoNotOptimize(platform::OsPath(name));
  }
}

}  // namespace

BENCHMARK(BM_MissingName);
BENCHMARK(BM_NameInAnotherCase);
BENCHMARK(BM_MissingNameAfterAChange);
