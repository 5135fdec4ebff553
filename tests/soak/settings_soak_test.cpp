// Several real processes share one settings file at once: dialogs changing
// their keys, a saver reading, and an outside program writing its own
// section. No key may be lost, no read may see a torn file, and the last
// write of each key wins.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>

#include "platform/vcl/inifiles.h"
#include "platform/win/profile.h"
#include "support/environment.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Writer {
  const char* section;
  std::vector<std::string> keys;
};

// Each child writes its keys in turns until the deadline, then reports the
// last value of each key on its pipe.
void WriterChild(const Writer& w, int fd, Clock::time_point deadline) {
  vcl::TIniFile ini("PELMORA.Ini");
  std::map<std::string, int> last;
  int round = 0;
  while (Clock::now() < deadline) {
    for (const auto& k : w.keys) {
      int v = round * 7 + int(k.size());
      try {
        ini.WriteInteger(w.section, k, v);
        last[k] = v;
      } catch (const std::exception&) {
        _exit(3);
      }
    }
    ++round;
  }
  std::string report;
  for (auto& [k, v] : last) report += k + "=" + std::to_string(v) + "\n";
  if (write(fd, report.data(), report.size()) < 0) _exit(4);
  _exit(round > 0 ? 0 : 5);
}

// A reader checks that every read key holds a whole number.
void ReaderChild(const std::vector<std::pair<std::string, std::string>>& keys,
                 Clock::time_point deadline) {
  int reads = 0;
  while (Clock::now() < deadline) {
    for (auto& [section, key] : keys) {
      auto v = win::GetPrivateProfileString(section, key, "PELMORA.Ini");
      if (!v) continue;  // not written yet
      std::int32_t n;
      if (!vcl::StrToIntStrict(*v, n)) _exit(6);
      ++reads;
    }
  }
  _exit(reads > 0 ? 0 : 7);
}

TEST(SettingsSoak, ConcurrentWritersLoseNothing) {
  testenv::Environment env;
  // Lines the programs never write must survive every rewrite.
  env.SetIni("; kept comment\n[Osprelle]\nDirectory=c:\\osprelle\\\n\n[Screen Saver]\n");
  const std::vector<Writer> writers = {
      {"Screen Saver", {"Corvalen-Speed", "Corvalen-Trails", "Corvalen-Chg Delay", "Corvalen-Move"}},
      {"Screen Saver", {"Vessaro-Speed"}},
      {"Screen Saver", {"Ferrowyn-Speed"}},
      {"Outside", {"a", "bb", "ccc", "dddd", "eeeee"}},
  };
  auto deadline = Clock::now() + std::chrono::seconds(3);
  std::vector<pid_t> pids;
  std::vector<int> fds;
  for (const auto& w : writers) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(p[0]);
      WriterChild(w, p[1], deadline);
    }
    close(p[1]);
    pids.push_back(pid);
    fds.push_back(p[0]);
  }
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0)
    ReaderChild({{"Screen Saver", "Vessaro-Speed"}, {"Screen Saver", "Corvalen-Speed"}, {"Outside", "ccc"}},
                deadline);
  pids.push_back(reader);

  std::map<std::pair<std::string, std::string>, std::string> expected;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    std::string report;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[i], buf, sizeof buf)) > 0) report.append(buf, std::size_t(n));
    close(fds[i]);
    std::size_t at = 0;
    while (at < report.size()) {
      std::size_t nl = report.find('\n', at);
      std::string line = report.substr(at, nl - at);
      at = nl + 1;
      auto eq = line.find('=');
      expected[{writers[i].section, line.substr(0, eq)}] = line.substr(eq + 1);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  ASSERT_EQ(expected.size(), 11u);
  for (auto& [where, value] : expected)
    EXPECT_EQ(win::GetPrivateProfileString(where.first, where.second, "PELMORA.Ini"), value)
        << where.first << "/" << where.second;
  EXPECT_EQ(win::GetPrivateProfileString("Osprelle", "Directory", "PELMORA.Ini"), "c:\\osprelle\\");
  std::string text = env.IniText();
  EXPECT_EQ(text.rfind("; kept comment\n", 0), 0u);
  // Each key stands exactly once.
  for (auto& [where, value] : expected) {
    std::string line = "\n" + where.second + "=";
    auto first = text.find(line);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << where.second;
  }
}

}  // namespace
