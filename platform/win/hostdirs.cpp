/*
 * Finds per-user base folders from the environment and splits, creates and lower-cases path text.
 * XdgFolder falls back on HomeFolder, while MakeFolders climbs with DirName to an existing folder
 * and creates the missing ones on the way back.
 */
#include "platform/win/hostdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return "/";
}

std::string XdgFolder(const char* var, const char* fallback) {
  const char* value = std::getenv(var);
  if (value && value[0] == '/') return value;
  std::string home = HomeFolder();
  // A home of "/" is dropped so that a fallback such as "/.local/share" does not become
  // "//.local/share".
  return (home == "/" ? "" : home) + fallback;
}

bool MakeFolders(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = DirName(dir);
  // DirName gives "/" for "/" and "." for a bare name, which ends the recursion.
  if (parent != dir && parent != "." && !MakeFolders(parent)) return false;
  if (mkdir(dir.c_str(), 0777) == 0) return true;
  // Another process may have made the folder since the first stat.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DirName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace win
