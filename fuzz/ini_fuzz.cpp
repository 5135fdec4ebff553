// The settings store over arbitrary file contents: reads never crash, and
// a write of one key leaves every other line as it was, reads back what
// was written, and is refused (the file untouched) for what it cannot hold.
//
// Input: three lines (section, key, value), then the file's bytes.
#include <sys/stat.h>
#include <unistd.h>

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
std::string g_path;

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
  g_path = dir + "/" + kIni;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string section = Take(in), key = Take(in), value = Take(in);
  const std::string before(in);
  {
    std::ofstream f(g_path, std::ios::binary | std::ios::trunc);
    f << before;
  }
  chmod(g_path.c_str(), 0644);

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

  bool storable = win::ini::ValidSection(section) && win::ini::ValidKey(key) &&
                  win::ini::ValidValue(value) && value.size() <= 255;
  bool written = win::WritePrivateProfileString(section, key, value, kIni);
  std::string after = Slurp();
  if (!storable) {
    Check(!written, "refused write made");
    Check(after == before, "refused write changed the file");
    return 0;
  }
  Check(written, "write failed");
  Check(win::GetPrivateProfileString(section, key, kIni) == value, "read back");
  CheckOtherLinesKept(before, after);
  // The same write again changes nothing more.
  Check(win::WritePrivateProfileString(section, key, value, kIni), "second write failed");
  Check(Slurp() == after, "second write changed the file");
  return 0;
}
