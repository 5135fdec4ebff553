#pragma once
// The private-profile functions over INI files in the Windows directory.
#include <functional>
#include <optional>
#include <string>

namespace win {

// The Windows directory: $PELMORA_WINDIR, else ${XDG_CONFIG_HOME:-~/.config}/pelmora.
std::string WindowsDirectory();

// What a read found: a value, nothing, or a value longer than 255
// characters, which no caller may use cut.
enum class Stored { kValue, kMissing, kTooLong };
// The value of key in section, as GetPrivateProfileString below, telling a
// missing value from one too long; value is empty unless kValue.
Stored GetPrivateProfileValue(const std::string& section, const std::string& key,
                              const std::string& file_name, std::string& value);

// The value of key in section, or nullopt when the file, section or key is
// missing, the file is unreadable or over 1 MiB, or the value is longer
// than 255 characters. Section and key names match without regard to case.
std::optional<std::string> GetPrivateProfileString(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& file_name);

// Stores value under key (creating file, section and key as needed), keeping
// every other line. Atomic and locked. False when it cannot be made.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file_name);

// Test seam for faults the machine cannot easily make (a full disk): when
// set, it is asked before each write step ("write", "fsync", "rename") and
// a non-zero errno it returns makes that step fail.
using ProfileFault = std::function<int(const char* step)>;
void SetProfileFaultForTesting(ProfileFault fault);

}  // namespace win
