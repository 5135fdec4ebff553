// The settings store over arbitrary file contents: reads never crash, and
// a write of one key leaves every other line as it was, reads back what
// was written, and is refused (the file untouched) for what it cannot hold.
// The file may be reached through a link, be read-only, and the write may
// meet a full disk at any step; a failed write leaves the file and its
// folder as they were, and a stale temporary file goes at the next write.
//
// Input: a setup line (its first byte chooses link, read-only target,
// injected fault, stale temporary file; its second the faulty step), three
// lines (section, key, value), then the file's bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/inifiles.h"
#include "platform/win/initext.h"
#include "platform/win/profile.h"

namespace {

constexpr const char* kIni = "PELMORA.Ini";
std::string g_dir;   // the Windows directory
std::string g_path;  // the file that holds the settings (a link's target too)

enum Setup : unsigned {
  kLink = 1,          // PELMORA.Ini links to the file in another folder
  kAbsoluteLink = 2,  // ... by an absolute path
  kReadOnly = 4,      // the file has no write permission
  kFault = 8,         // a write step fails as on a full disk
  kStaleTemp = 16,    // a writer killed long ago left its temporary file
};

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

void Empty(const std::string& dir) {
  for (const std::string& n : Names(dir)) unlink((dir + "/" + n).c_str());
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
  }
}

std::string Take(std::string_view& in) {
  std::size_t nl = in.find('\n');
  std::string line(in.substr(0, nl));
  in.remove_prefix(nl == std::string_view::npos ? in.size() : nl + 1);
  return line;
}

std::string Slurp() {
  std::ifstream f(g_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The file's lines, a last empty one after a final line end left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

// Every old line is still there, in order, byte for byte, but for the one
// replaced (or the one or two added); a last line that had no line end may
// have gained the CR of one.
void CheckOtherLinesKept(const std::string& before, const std::string& after) {
  std::vector<std::string> o = Lines(before), n = Lines(after);
  Check(n.size() >= o.size() && n.size() <= o.size() + 2, "line count");
  bool open_end = !before.empty() && before.back() != '\n';
  auto same = [&](std::size_t oi, std::size_t ni) {
    return o[oi] == n[ni] || (open_end && oi + 1 == o.size() && n[ni] == o[oi] + "\r");
  };
  std::size_t p = 0;
  while (p < o.size() && same(p, p)) ++p;
  std::size_t s = 0;
  while (s < o.size() - p && same(o.size() - 1 - s, n.size() - 1 - s)) ++s;
  Check(o.size() - p - s <= 1, "old lines changed");
  Check(n.size() - p - s <= 2, "lines added");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = std::string(shm) + "/pelmora-ini-fuzz-XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  setenv("PELMORA_WINDIR", dir.c_str(), 1);
  g_dir = dir;
  if (mkdir((dir + "/target").c_str(), 0755) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string setup_line = Take(in);
  const unsigned setup = setup_line.empty() ? 0 : static_cast<unsigned char>(setup_line[0]);
  const char* const steps[] = {"write", "fsync", "rename"};
  const char* faulty = steps[(setup_line.size() > 1 ? static_cast<unsigned char>(setup_line[1]) : 0) % 3];
  std::string section = Take(in), key = Take(in), value = Take(in);
  const std::string before(in);

  const std::string target_dir = g_dir + "/target";
  Empty(g_dir + "/target");
  Empty(g_dir);
  const bool link = setup & kLink;
  g_path = link ? target_dir + "/real.ini" : g_dir + "/" + kIni;
  if (link) {
    const std::string to = (setup & kAbsoluteLink) ? g_path : std::string("target/real.ini");
    Check(symlink(to.c_str(), (g_dir + "/" + kIni).c_str()) == 0, "link made");
  }
  {
    std::ofstream f(g_path, std::ios::binary | std::ios::trunc);
    f << before;
  }
  chmod(g_path.c_str(), (setup & kReadOnly) ? 0444 : 0644);
  const std::string stale = (link ? target_dir : g_dir) + "/." +
                            (link ? std::string("real.ini") : std::string(kIni)) + ".St4le0";
  if (setup & kStaleTemp) {
    std::ofstream(stale) << "[half";
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, stale.c_str(), old, 0);
  }
  const std::vector<std::string> folder_before = Names(link ? target_dir : g_dir);
  if (setup & kFault)
    win::SetProfileFaultForTesting([faulty](const char* step) { return std::strcmp(step, faulty) == 0 ? ENOSPC : 0; });
  else
    win::SetProfileFaultForTesting(nullptr);

  // Reads of anything: no crash, and never more than 255 characters.
  vcl::TIniFile ini(kIni);
  for (const auto& [s, k] : {std::pair{section, key}, std::pair{std::string("Screen Saver"), key},
                             std::pair{section, std::string("Corvalen-Speed")}}) {
    auto v = win::GetPrivateProfileString(s, k, kIni);
    Check(!v || v->size() <= 255, "long read");
    std::optional<std::string> expected;
    if (win::ini::ValidValue(s) && win::ini::ValidValue(k)) expected = win::ini::FindValue(before, s, k);
    if (expected && expected->size() > 255) expected.reset();
    Check(v == expected, "read differs from the text");
    ini.ReadInteger(s, k, 5);
    ini.ReadBool(s, k, true);
    Check(ini.ReadString(s, k, "def").size() <= 255, "long string");
  }

  // The store tells a missing value from one too long.
  {
    std::string text;
    const win::Stored got = win::GetPrivateProfileValue(section, key, kIni, text);
    std::optional<std::string> found;
    if (win::ini::ValidValue(section) && win::ini::ValidValue(key)) found = win::ini::FindValue(before, section, key);
    const win::Stored want = !found ? win::Stored::kMissing
                             : found->size() > 255 ? win::Stored::kTooLong
                                                   : win::Stored::kValue;
    Check(got == want, "stored state");
    Check(got == win::Stored::kValue ? text == *found : text.empty(), "stored text");
  }

  bool storable = win::ini::ValidSection(section) && win::ini::ValidKey(key) &&
                  win::ini::ValidValue(value) && value.size() <= 255;
  bool can_write = storable && !(setup & (kReadOnly | kFault));
  bool written = win::WritePrivateProfileString(section, key, value, kIni);
  win::SetProfileFaultForTesting(nullptr);
  std::string after = Slurp();
  if (link) {
    struct stat st;
    Check(lstat((g_dir + "/" + kIni).c_str(), &st) == 0 && S_ISLNK(st.st_mode), "link kept");
  }
  if (!can_write) {
    Check(!written, "refused write made");
    Check(after == before, "refused write changed the file");
    // Nothing left behind but the lock the attempt may have made.
    std::vector<std::string> now = Names(link ? target_dir : g_dir);
    for (const std::string& n : now)
      Check(n.size() > 5 && n.compare(n.size() - 5, 5, ".lock") == 0
                ? true
                : std::find(folder_before.begin(), folder_before.end(), n) != folder_before.end(),
            "failed write left a file");
    return 0;
  }
  Check(written, "write failed");
  if (setup & kStaleTemp) Check(access(stale.c_str(), F_OK) != 0, "stale temporary file kept");
  Check(win::GetPrivateProfileString(section, key, kIni) == value, "read back");
  CheckOtherLinesKept(before, after);
  // The same write again changes nothing more.
  Check(win::WritePrivateProfileString(section, key, value, kIni), "second write failed");
  Check(Slurp() == after, "second write changed the file");
  return 0;
}
