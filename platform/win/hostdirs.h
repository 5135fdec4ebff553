#pragma once
// Small host-folder helpers shared by the settings store, the instance
// lock and the drive table.
#include <string>

namespace win {

// $HOME when it is absolute, else the user database's home, else "/".
std::string HomeFolder();
// ${VAR} when it names an absolute folder, else HomeFolder() + fallback.
std::string XdgFolder(const char* var, const char* fallback);
// Makes a folder and its missing parents; true when it is a folder now.
bool MakeFolders(const std::string& dir);
// The folder part of a path ("." for a bare name, "/" for "/x").
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
// ASCII letters in lower case; other bytes as they are.
std::string LowerAscii(std::string s);

}  // namespace win
