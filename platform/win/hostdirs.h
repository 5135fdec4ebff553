#pragma once
// Small host-folder and file helpers shared by the settings store, the
// instance lock, the bitmap reader and the drive table.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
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

// Opens path for reading when it is a regular file, never waiting on a
// FIFO or a device; -1 otherwise. st receives the file's status.
int OpenRegularFile(const std::string& path, struct stat& st);
// Reads up to len bytes from offset at, across short reads and signals:
// the number read (fewer only at the file's end), or -1.
long long ReadAt(int fd, void* buf, std::size_t len, std::uint64_t at);

// Who may own a lock file that is used.
enum class LockOwner { kAnyone, kMe };
// Opens path as a lock file, made when missing. A symbolic link is never
// followed and anything but a regular file is refused (-1). With kMe the
// file must be this user's, and is made (or set) readable by nobody else,
// so that no other user can take the lock.
int OpenLockFile(const std::string& path, LockOwner owner);
// How a lock waits: kSignal gives up at the first signal that arrives.
enum class LockWait { kUntilLimit, kSignal };
// Takes flock op (LOCK_SH or LOCK_EX) without ever blocking: retries every
// few milliseconds for at most limit_ms. False when it is not taken.
bool LockWithin(int fd, int op, int limit_ms, LockWait wait);

}  // namespace win
