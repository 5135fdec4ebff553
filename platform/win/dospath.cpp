/*
 * Turns DOS paths into host paths and back by way of a table that gives each drive letter a host
 * folder. The table is rebuilt from the environment on each lookup, so nothing here may assume
 * that a drive keeps its root between calls. Resolving starts from a drive's root and matches one
 * name at a time against the real folder; the way back picks the drive with the longest root that
 * holds the path. The process's working folder is the current folder, and a map shared by the
 * whole process remembers the folder last made current on each drive.
 */
#include "platform/win/dospath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <locale>
#include <cstdlib>
#include <map>

#include "platform/win/ascii.h"
#include "platform/win/exceptions.h"
#include "platform/win/hostdirs.h"

namespace win {
namespace {

// A name in lower case for showing and for matching without regard to
// case: ASCII letters directly, other letters through the Unicode case
// tables of the C.UTF-8 locale (kept as they are where it is missing).
std::string FoldName(const std::string& name) {
  static const std::ctype<wchar_t>* facet = [] () -> const std::ctype<wchar_t>* {
    try {
      // The locale is static because the facet belongs to it: the pointer kept above is valid only
      // while the locale lives.
      static const std::locale utf8("C.UTF-8");
      return &std::use_facet<std::ctype<wchar_t>>(utf8);
    } catch (const std::exception&) {
      return nullptr;
    }
  }();
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
    // gives 0 and is passed on by itself, as is a sequence cut off by the end of the name.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 1 || len == 0 || !facet || i + std::size_t(len) > name.size()) {
      out += LowerAscii(char(c));
      ++i;
      continue;
    }
    // The mask leaves the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. C3 89 gives 3, then 3 << 6 | 9 = 0xC9; its lower case 0xE9 is written back as C3 A9.
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    char32_t low = char32_t(facet->tolower(wchar_t(cp)));
    // Only a letter that keeps its encoded length is folded, so a name's
    // shape (and its byte positions) never changes.
    int low_len = low < 0x80 ? 1 : low < 0x800 ? 2 : low < 0x10000 ? 3 : 4;
    if (low_len != len) low = cp;
    if (len == 2) {
      out += char(0xC0 | (low >> 6));
    } else if (len == 3) {
      out += char(0xE0 | (low >> 12));
      out += char(0x80 | ((low >> 6) & 0x3F));
    } else {
      out += char(0xF0 | (low >> 18));
      out += char(0x80 | ((low >> 12) & 0x3F));
      out += char(0x80 | ((low >> 6) & 0x3F));
    }
    out += char(0x80 | (low & 0x3F));
    i += std::size_t(len);
  }
  return out;
}

enum class Want { kFolder, kFile };

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Resolves links and dots through realpath, which fails when a part of the path does not exist;
// the path then comes back as given, so callers must not take the result as proof that it is
// there.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// stat follows links, so a link to a folder counts as a folder. A file must be a regular one: a
// pipe or a device fits neither kind.
bool Fits(const std::string& path, Want want) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return want == Want::kFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The drive's entry in the table, its root made canonical; false when the
// root is no folder.
bool AddDrive(std::vector<DosDrive>& drives, char letter, const std::string& root) {
  // Only drives already accepted block a letter. When the first entry for a letter has no folder
  // behind it, a later entry for the same letter can still take its place.
  letter = LowerAscii(letter);
  if (!IsLetter(letter) || root.empty() || root[0] != '/') return false;
  for (const DosDrive& d : drives)
    if (d.letter == letter) return false;  // the first one given wins
  // The canonical root has no trailing slash and no links, which lets HostToDos compare it as a
  // plain text prefix with a path made canonical the same way.
  std::string canonical = Canonical(root);
  if (!IsFolder(canonical)) return false;
  drives.push_back({letter, canonical});
  return true;
}

std::vector<DosDrive> TableFromText(const std::string& text) {
  std::vector<DosDrive> drives;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(at, end - at);
    std::size_t eq = entry.find('=');
    std::string name = eq == std::string::npos ? "" : entry.substr(0, eq);
    // Both "c=/dir" and "c:=/dir" are taken. An entry without "=" leaves the name empty and is
    // skipped, so eq + 1 is never reached with npos.
    if (name.size() == 2 && name[1] == ':') name.pop_back();
    if (name.size() == 1) AddDrive(drives, name[0], entry.substr(eq + 1));
    // At the last entry end is the text's size, so this steps past it and ends the loop.
    at = end + 1;
  }
  return drives;
}

std::vector<DosDrive> DefaultTable() {
  std::vector<DosDrive> drives;
  std::string c = XdgFolder("XDG_DATA_HOME", "/.local/share") + "/pelmora/c";
  // A fresh install gets its drive with the picture folder in it.
  if (!IsFolder(c) && MakeFolders(c)) MakeFolders(c + "/bitmaps");
  AddDrive(drives, 'c', c);
  AddDrive(drives, 'z', "/");
  return drives;
}

// Folders made current, per drive, in DOS form, with the drive's root
// then: they count only while the drive still means that folder.
struct DriveFolder {
  std::string root;
  std::string dos;
};
std::map<char, DriveFolder>& DriveFolders() {
  static std::map<char, DriveFolder> folders;
  return folders;
}

// The entry of dir that name stands for: the exact name first, else the
// byte-wise smallest of those that match without regard to case.
std::optional<std::string> Match(const std::string& dir, const std::string& name, Want want) {
  if (!IsDosName(name)) return std::nullopt;
  // The exact name needs one stat and no scan of the folder, and it wins even when a byte-wise
  // smaller variant exists.
  if (Fits(Join(dir, name), want)) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::string lowered = FoldName(name);
  std::optional<std::string> best;
  while (const dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    // readdir gives entries in no fixed order, so keeping the smallest makes the choice
    // repeatable: for "pic.bmp", "PIC.BMP" beats "Pic.bmp" because 'I' (0x49) sorts before 'i'
    // (0x69).
    if (FoldName(entry) != lowered || (best && entry >= *best)) continue;
    // An entry of the wrong kind is passed over, so a folder "PICS" does not hide a file "Pics"
    // when a file is wanted.
    if (Fits(Join(dir, entry), want)) best = entry;
  }
  closedir(d);
  return best;
}

std::vector<std::string> SplitDos(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // The added backslash closes the last part. Empty parts are dropped, so "\pics\\a.bmp" gives
  // "pics" and "a.bmp", and a trailing separator changes nothing.
  for (char c : path + "\\") {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

// Splits at '/' alone: a backslash is an ordinary character in a host name and stays in its part,
// where IsDosName can refuse it.
std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

DosResolved Fail(DosError error) { return {error, "", ""}; }

// A host path beginning with '/': the drive that holds it most closely.
DosResolved ResolveHost(const std::string& path, Want want) {
  char buf[PATH_MAX];
  // For a path that is not there, HostToDos still works on the text as written, which tells a
  // missing entry on a known drive from a path that no drive can express.
  if (!realpath(path.c_str(), buf))
    return Fail(HostToDos(path) ? DosError::kInvalidFilename : DosError::kInvalidDrive);
  std::string host = buf;
  std::optional<std::string> dos = HostToDos(host);
  if (!dos) return Fail(DosError::kInvalidDrive);
  if (!Fits(host, want)) return Fail(DosError::kInvalidFilename);
  return {DosError::kNone, host, *dos};
}

// Builds one list of names, the drive's current folder followed by the given path, and walks it
// from the root. With "c:\bitmaps" current, "..\x" becomes "bitmaps", "..", "x" and ends at
// "c:\x".
DosResolved Resolve(const std::string& path, Want want) {
  if (!path.empty() && path[0] == '/') return ResolveHost(path, want);
  std::string current = CurrentDosFolder();
  char letter = current.empty() ? 'c' : current[0];
  std::string rest = path;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    letter = LowerAscii(path[0]);
    rest = path.substr(2);
  }
  std::optional<DosDrive> drive = FindDosDrive(letter);
  if (!drive) return Fail(DosError::kInvalidDrive);

  // Walked as DOS does: each name must be there when it is reached, and
  // ".." goes back one folder, stopping at the root.
  std::vector<std::string> walk;
  // No leading separator means relative to the drive's current folder, so a bare "c:" is that
  // folder and not the root.
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
    std::string start = DriveCurrentDosFolder(letter);
    // Drops the "c:" in front, leaving only folder names to split.
    walk = SplitDos(start.substr(std::min<std::size_t>(2, start.size())));
  }
  for (const std::string& part : SplitDos(rest)) walk.push_back(part);

  std::vector<std::string> names;  // host names from the root
  // Runs in step with names: hosts[i] is the full host path of names[i], so ".." pops both and the
  // folder before is ready again.
  std::vector<std::string> hosts;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    const std::string& part = walk[i];
    if (part == ".") continue;
    if (part == "..") {
      if (!names.empty()) {
        names.pop_back();
        hosts.pop_back();
      }
      continue;
    }
    std::string dir = hosts.empty() ? drive->root : hosts.back();
    // Only the last name of the whole path may be a file.
    Want step = (want == Want::kFile && i + 1 == walk.size()) ? Want::kFile : Want::kFolder;
    std::optional<std::string> name = Match(dir, part, step);
    if (!name) return Fail(DosError::kInvalidFilename);
    names.push_back(*name);
    hosts.push_back(Join(dir, *name));
  }
  // A path that ends at the root or in a dot name can only mean a folder. The names test comes
  // first, since walk may be empty and back() needs an element.
  if (want == Want::kFile && (names.empty() || walk.back() == "." || walk.back() == ".."))
    return Fail(DosError::kInvalidFilename);
  std::string dos = std::string(1, letter) + ":";
  for (const std::string& name : names) dos += "\\" + FoldName(name);
  if (names.empty()) {
    // With no names left, nothing has checked the root during this walk, so it is checked here.
    if (!IsFolder(drive->root)) return Fail(DosError::kInvalidFilename);
    dos += "\\";
  }
  return {DosError::kNone, hosts.empty() ? drive->root : hosts.back(), dos};
}

// One code point of valid UTF-8 at s[i]; its length, or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i, std::uint32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  std::uint32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  // The smallest value for each length refuses overlong forms: C0 AF would decode to 0x2F, a
  // hidden '/', but is below 0x80. Surrogates and values past 0x10FFFF are refused too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

bool MaskMatch(const char* name, const char* mask) {
  // Iterative glob with one back-track point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && LowerAscii(*mask) == LowerAscii(*name))) {
      ++mask;
      ++name;
    } else if (star) {
      // On a mismatch the last '*' takes one more character and matching restarts after it. For
      // "abcb" and "*b" the first 'b' matches too early, then the star grows until the final 'b'
      // fits.
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}

}  // namespace

std::vector<DosDrive> DosDrives() {
  std::vector<DosDrive> drives;
  // An empty variable counts as unset. One that is set but yields no usable drive gives an empty
  // table, not the default one.
  if (const char* table = std::getenv("PELMORA_DRIVES"); table && *table)
    drives = TableFromText(table);
  else
    drives = DefaultTable();
  // The order matters to callers: CurrentDosFolder falls back to the first drive, and HostToDos
  // settles equal roots in favour of the lower letter.
  std::sort(drives.begin(), drives.end(),
            [](const DosDrive& a, const DosDrive& b) { return a.letter < b.letter; });
  return drives;
}

std::optional<DosDrive> FindDosDrive(char letter) {
  letter = LowerAscii(letter);
  for (const DosDrive& d : DosDrives())
    if (d.letter == letter) return d;
  return std::nullopt;
}

const char* DosErrorMessage(DosError error) {
  switch (error) {
    case DosError::kInvalidDrive:
      return "Invalid drive";
    case DosError::kInvalidFilename:
      return "Invalid filename";
    case DosError::kNone:
      break;
  }
  return "";
}

DosResolved ResolveDosFolder(const std::string& dos_path) { return Resolve(dos_path, Want::kFolder); }

DosResolved ResolveDosFile(const std::string& dos_path) { return Resolve(dos_path, Want::kFile); }

std::optional<std::string> HostToDos(const std::string& host_path) {
  if (host_path.empty() || host_path[0] != '/') return std::nullopt;
  // A path that is not there is taken as written, "." and ".." folded.
  std::string path;
  for (const std::string& part : SplitHost(Canonical(host_path))) {
    if (part == ".") continue;
    if (part == "..") {
      path = DirName(path.empty() ? "/" : path);
      // Parts are added with their own leading slash, so the root is held as empty text during the
      // loop.
      if (path == "/") path.clear();
      continue;
    }
    path += "/" + part;
  }
  if (path.empty()) path = "/";
  const DosDrive* best = nullptr;
  std::vector<DosDrive> drives = DosDrives();
  for (const DosDrive& d : drives) {
    // The character after the root must be a slash: root "/srv/c" holds "/srv/c/pics" but not
    // "/srv/cd".
    bool holds = d.root == "/" || path == d.root ||
                 (path.size() > d.root.size() && path.compare(0, d.root.size(), d.root) == 0 &&
                  path[d.root.size()] == '/');
    if (holds && (!best || d.root.size() > best->root.size())) best = &d;
  }
  if (!best) return std::nullopt;
  std::string rest = best->root == "/" ? path : path.substr(best->root.size());
  std::string dos = std::string(1, best->letter) + ":";
  for (const std::string& part : SplitHost(rest)) {
    if (!IsDosName(part)) return std::nullopt;
    dos += "\\" + FoldName(part);
  }
  // Only the drive and colon are there, so the path is the root itself, which is written with its
  // backslash.
  if (dos.size() == 2) dos += "\\";
  return dos;
}

std::string CurrentDosFolder() {
  char buf[PATH_MAX];
  // Falls through to the first drive's root when the working folder has no DOS form or can't be
  // read, for example because it was deleted.
  if (getcwd(buf, sizeof buf))
    if (std::optional<std::string> dos = HostToDos(buf)) return *dos;
  std::vector<DosDrive> drives = DosDrives();
  return std::string(1, drives.empty() ? 'c' : drives.front().letter) + ":\\";
}

void SetCurrentDosFolder(const std::string& dos_path) {
  DosResolved r = ResolveDosFolder(dos_path);
  if (!r.ok()) throw EInOutError(DosErrorMessage(r.error));
  // The map is written only after chdir succeeds, so a failure leaves both the working folder and
  // the remembered one as they were.
  if (chdir(r.host.c_str()) != 0) throw EInOutError(DosErrorMessage(DosError::kInvalidFilename));
  if (std::optional<DosDrive> drive = FindDosDrive(r.dos[0]))
    DriveFolders()[r.dos[0]] = {drive->root, r.dos};
}

std::string DriveCurrentDosFolder(char letter) {
  letter = LowerAscii(letter);
  std::string current = CurrentDosFolder();
  if (!current.empty() && current[0] == letter) return current;
  auto it = DriveFolders().find(letter);
  if (it != DriveFolders().end()) {
    // Only a folder that is still there; resolved from the root so this
    // never comes back here.
    std::optional<DosDrive> drive = FindDosDrive(letter);
    if (drive && drive->root == it->second.root) {
      DosResolved r = ResolveDosFolder(it->second.dos);
      if (r.ok()) return r.dos;
    }
    // The drive has gone or has another root, or the folder no longer resolves, so the record is
    // dropped and later calls go straight to the root.
    DriveFolders().erase(it);
  }
  return std::string(1, letter) + ":\\";
}

DosListing ListDosFolder(const std::string& dos_path) {
  DosListing listing;
  DosResolved r = ResolveDosFolder(dos_path);
  if (!r.ok()) {
    listing.error = r.error;
    return listing;
  }
  DIR* d = opendir(r.host.c_str());
  if (!d) {
    listing.error = DosError::kInvalidFilename;
    return listing;
  }
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !IsDosName(name)) continue;
    struct stat st;
    // Skips entries that can't be examined, such as a link whose target is gone.
    if (stat(Join(r.host, name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      listing.folders.push_back(FoldName(name));
    else if (S_ISREG(st.st_mode))
      listing.files.push_back(FoldName(name));
  }
  closedir(d);
  for (std::vector<std::string>* names : {&listing.folders, &listing.files}) {
    // unique removes only neighbours, so the names must be sorted first. "PIC.BMP" and "pic.bmp"
    // both fold to "pic.bmp" and leave one entry.
    std::sort(names->begin(), names->end());
    names->erase(std::unique(names->begin(), names->end()), names->end());
  }
  return listing;
}

bool MatchDosMask(const std::string& name, const std::string& mask) {
  // MaskMatch reads up to the first zero byte, so a name holding one would be judged by its front
  // part alone.
  if (name.find('\0') != std::string::npos || mask.find('\0') != std::string::npos) return false;
  if (MaskMatch(name.c_str(), mask.c_str())) return true;
  // "readme" fails "*.*" at first, then matches as "readme.".
  return name.find('.') == std::string::npos && MaskMatch((name + ".").c_str(), mask.c_str());
}

bool IsDosName(const std::string& name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t cp;
    std::size_t n = Utf8Length(name, i, cp);
    // The length is tested first, because cp holds no usable value when it is 0.
    if (n == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == '\\' ||
        cp == ':' || cp == '/')
      return false;
    i += n;
  }
  return true;
}

}  // namespace win
