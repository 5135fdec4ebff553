#pragma once
// DOS drives and paths over the host file system. Paths are shown and
// stored DOS-style ("c:\bitmaps"), resolved without regard to case (an
// exact-case name first, then the byte-wise smallest of the others), and
// names are shown in lower case.
#include <optional>
#include <string>
#include <vector>

namespace win {

struct DosDrive {
  char letter;       // 'a'..'z'
  std::string root;  // absolute host folder, no trailing '/' (but "/" itself)
};

// The drive table, sorted by letter: PELMORA_DRIVES ("c=/some/dir;d=/other")
// when set, else c: = ${XDG_DATA_HOME:-~/.local/share}/pelmora/c (made with
// its bitmaps folder when it is missing) and z: = "/". Only drives whose
// root is an existing folder are listed.
std::vector<DosDrive> DosDrives();
std::optional<DosDrive> FindDosDrive(char letter);

enum class DosError { kNone, kInvalidDrive, kInvalidFilename };
// "Invalid drive" or "Invalid filename" (empty for kNone).
const char* DosErrorMessage(DosError error);

struct DosResolved {
  DosError error = DosError::kNone;
  std::string host;  // the host path found
  std::string dos;   // its DOS form: lower case, "c:\" for a root
  bool ok() const { return error == DosError::kNone; }
};

// A DOS path ("c:\bitmaps", "C:\BITMAPS\", "c:pics", "\pics", "..\x",
// or a host path beginning with "/") to an existing folder. Relative paths
// start at the current folder (or, for another drive, that drive's own
// current folder); "." and ".." are taken as they come, ".." stopping at
// the drive's root. An unknown drive is kInvalidDrive, a missing folder
// kInvalidFilename.
DosResolved ResolveDosFolder(const std::string& dos_path);
// The same for an existing file that is not a folder.
DosResolved ResolveDosFile(const std::string& dos_path);

// A host folder in DOS form on the drive whose root holds it most closely;
// nullopt when no drive holds it or a name on the way cannot be written in
// a DOS path.
std::optional<std::string> HostToDos(const std::string& host_path);

// The program's current folder: the process's working folder in DOS form.
// When no drive holds it, the root of the first drive.
std::string CurrentDosFolder();
// Makes a folder current (chdir) and remembers it as its drive's current
// folder. Raises EInOutError("Invalid drive" / "Invalid filename"),
// changing nothing, when it cannot be entered.
void SetCurrentDosFolder(const std::string& dos_path);
// The drive's current folder in DOS form: the working folder when it lies
// on that drive, else the folder last made current there, else its root.
std::string DriveCurrentDosFolder(char letter);

struct DosListing {
  DosError error = DosError::kNone;
  std::vector<std::string> folders;  // lower case, sorted, no "." or ".."
  std::vector<std::string> files;    // lower case, sorted
};
// The subfolders and files of a DOS folder. Names a DOS path cannot carry
// (backslash, colon, control characters, bytes that are not UTF-8) are
// left out, as are names that differ only in case from a name that wins
// resolution, so each listed name opens exactly one entry.
DosListing ListDosFolder(const std::string& dos_path);

// A file-name mask ("*.bmp", "?a*.*") matched without regard to case; a
// name without a dot matches as if it ended in one, so "*.*" takes all.
bool MatchDosMask(const std::string& name, const std::string& mask);

// Whether a host name can be written in a DOS path.
bool IsDosName(const std::string& name);

}  // namespace win
