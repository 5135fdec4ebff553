#include "platform/win/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/win/ascii.h"
#include "platform/win/hostdirs.h"
#include "platform/win/initext.h"

namespace win {
namespace {

constexpr std::size_t kMaxFileSize = 1u << 20;
constexpr std::size_t kMaxValue = 255;

ProfileFault& Fault() {
  static ProfileFault fault;
  return fault;
}

// errno for a write step the test seam makes fail, else 0.
int Injected(const char* step) { return Fault() ? Fault()(step) : 0; }

// The folder a name lives in: its own folder for a path, else the
// Windows directory.
std::string FolderOf(const std::string& file_name) {
  return file_name.find('/') == std::string::npos ? WindowsDirectory() : DirName(file_name);
}

// The file a name stands for: a path as it is; a bare name in the Windows
// directory, the exact name first, else the byte-wise smallest of the
// names that match it without regard to case.
std::string Locate(const std::string& file_name) {
  if (file_name.find('/') != std::string::npos) return file_name;
  std::string dir = WindowsDirectory();
  std::string exact = dir + "/" + file_name;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* d = opendir(dir.c_str());
  if (!d) return exact;
  std::string want = LowerAscii(file_name), best;
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (LowerAscii(name) == want && (best.empty() || name < best)) best = name;
  }
  closedir(d);
  return best.empty() ? exact : dir + "/" + best;
}

// Follows symbolic links to the file a write must replace (which may not
// exist yet). False for a loop.
bool FollowLinks(std::string& path) {
  for (int i = 0; i < 40; ++i) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(std::size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || std::size_t(n) >= link.size()) return false;
    link.resize(std::size_t(n));
    path = link[0] == '/' ? link : DirName(path) + "/" + link;
  }
  return false;
}

enum class Load { kOk, kMissing, kFailed };

// The whole file, when it is a regular file of at most 1 MiB. A FIFO or a
// device is never waited on.
Load ReadWhole(const std::string& path, std::string& text, struct stat* info = nullptr) {
  struct stat st;
  int fd = OpenRegularFile(path, st);
  if (fd < 0) return errno == ENOENT ? Load::kMissing : Load::kFailed;
  if (std::size_t(st.st_size) > kMaxFileSize) {
    close(fd);
    return Load::kFailed;
  }
  // One byte more than the limit tells a file that grew while being read.
  text.assign(kMaxFileSize + 1, '\0');
  const long long n = ReadAt(fd, text.data(), text.size(), 0);
  close(fd);
  if (n < 0 || std::size_t(n) > kMaxFileSize) return Load::kFailed;
  text.resize(std::size_t(n));
  if (info) *info = st;
  return Load::kOk;
}

bool WriteAll(int fd, const std::string& text) {
  if (int e = Injected("write")) {
    errno = e;
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// A writer holds the lock for one rewrite of a small file; one held far
// longer is stuck, and the write fails rather than hang its program.
constexpr int kLockLimitMs = 10000;

// Holds an exclusive flock on the lock file beside the settings file. The
// file is shared by every user who may write the settings file, so anyone
// may own it; a link in its place is never followed.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    m_fd = OpenLockFile(path, LockOwner::kAnyone);
    if (m_fd >= 0 && !LockWithin(m_fd, LOCK_EX, kLockLimitMs, LockWait::kUntilLimit)) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~WriteLock() {
    if (m_fd >= 0) close(m_fd);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Temporary files are named after the file they replace.
std::string TempPrefix(const std::string& target) { return "." + BaseName(target) + "."; }

// Replaces target by text: a temporary file beside it, synced and renamed
// over it, with the old file's mode and owner.
bool Replace(const std::string& target, const std::string& text, const struct stat* old) {
  std::string tmp = DirName(target) + "/" + TempPrefix(target) + "XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  mode_t mode;
  if (old) {
    mode = old->st_mode & 07777;
    if (old->st_uid != geteuid() || old->st_gid != getegid()) {
      // Only root can hand the file back to its owner; others keep theirs.
      if (fchown(fd, old->st_uid, old->st_gid) != 0) errno = 0;
    }
  } else {
    mode_t mask = umask(022);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text);
  if (ok) {
    if (int e = Injected("fsync")) {
      errno = e;
      ok = false;
    } else {
      ok = fsync(fd) == 0;
    }
  }
  if (close(fd) != 0) ok = false;
  if (ok) {
    if (int e = Injected("rename")) {
      errno = e;
      ok = false;
    } else {
      ok = rename(tmp.c_str(), target.c_str()) == 0;
    }
  }
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int dir = open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Temporary files of this writer's own naming that a writer killed
// mid-write left behind; any still being written is younger than this.
constexpr time_t kStaleSeconds = 60;

bool IsTempSuffix(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

void RemoveStaleTemps(const std::string& target) {
  const std::string folder = DirName(target), prefix = TempPrefix(target);
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const time_t now = time(nullptr);
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || !IsTempSuffix(name.substr(prefix.size()))) continue;
    struct stat st;
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        now - st.st_mtime > kStaleSeconds)
      unlink(path.c_str());
  }
  closedir(d);
}

// The file a write replaces: the name located and its links followed.
bool WriteTarget(const std::string& file_name, std::string& target) {
  target = Locate(file_name);
  return FollowLinks(target);
}

std::string LockPathFor(const std::string& target) {
  return DirName(target) + "/." + LowerAscii(BaseName(target)) + ".lock";
}

bool ValidName(const std::string& file_name) {
  return !file_name.empty() && file_name.find('\0') == std::string::npos &&
         file_name.back() != '/';
}

}  // namespace

std::string WindowsDirectory() {
  if (const char* dir = std::getenv("PELMORA_WINDIR"); dir && *dir) return dir;
  return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/pelmora";
}

Stored GetPrivateProfileValue(const std::string& section, const std::string& key,
                              const std::string& file_name, std::string& value) {
  value.clear();
  if (!ValidName(file_name) || !ini::ValidValue(section) || !ini::ValidValue(key))
    return Stored::kMissing;
  std::string text;
  if (ReadWhole(Locate(file_name), text) != Load::kOk) return Stored::kMissing;
  std::optional<std::string> found = ini::FindValue(text, section, key);
  if (!found) return Stored::kMissing;
  if (found->size() > kMaxValue) return Stored::kTooLong;
  value = std::move(*found);
  return Stored::kValue;
}

std::optional<std::string> GetPrivateProfileString(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& file_name) {
  std::string value;
  if (GetPrivateProfileValue(section, key, file_name, value) != Stored::kValue) return std::nullopt;
  return value;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file_name) {
  if (!ValidName(file_name) || !ini::ValidSection(section) || !ini::ValidKey(key) ||
      !ini::ValidValue(value) || value.size() > kMaxValue)
    return false;
  if (!MakeFolders(FolderOf(file_name))) return false;
  // Every writer of the file finally replaced, whatever the name or link it
  // came by, meets at one lock beside it, and reads, changes and replaces
  // the file while it holds it. A link changed meanwhile moves the lock.
  std::string target;
  std::optional<WriteLock> lock;
  for (int tries = 0;; ++tries) {
    if (!WriteTarget(file_name, target) || tries == 8) return false;
    lock.emplace(LockPathFor(target));
    if (!lock->Held()) return false;
    std::string again;
    if (WriteTarget(file_name, again) && again == target) break;
    lock.reset();
  }
  RemoveStaleTemps(target);
  std::string text;
  struct stat st;
  Load load = ReadWhole(target, text, &st);
  if (load == Load::kFailed) return false;
  bool exists = load == Load::kOk;
  // A file without any write permission is read-only, for root too.
  if (exists && (st.st_mode & 0222) == 0) return false;
  std::string changed = ini::SetValue(text, section, key, value);
  if (changed.size() > kMaxFileSize) return false;  // it would read as absent
  return Replace(target, changed, exists ? &st : nullptr);
}

void SetProfileFaultForTesting(ProfileFault fault) { Fault() = std::move(fault); }

}  // namespace win
