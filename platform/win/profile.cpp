#include "platform/win/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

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
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Load::kMissing : Load::kFailed;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) > kMaxFileSize) {
    close(fd);
    return Load::kFailed;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return Load::kFailed;
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
    if (text.size() > kMaxFileSize) {  // grew while being read
      close(fd);
      return Load::kFailed;
    }
  }
  close(fd);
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

// Holds an exclusive flock on the lock file beside the settings file.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (m_fd < 0) m_fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) return;
    while (flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(m_fd);
        m_fd = -1;
        return;
      }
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

// Replaces target by text: a temporary file beside it, synced and renamed
// over it, with the old file's mode and owner.
bool Replace(const std::string& target, const std::string& text, const struct stat* old) {
  std::string tmp = DirName(target) + "/." + BaseName(target) + ".XXXXXX";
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

bool ValidName(const std::string& file_name) {
  return !file_name.empty() && file_name.find('\0') == std::string::npos &&
         file_name.back() != '/';
}

}  // namespace

std::string WindowsDirectory() {
  if (const char* dir = std::getenv("PELMORA_WINDIR"); dir && *dir) return dir;
  return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/pelmora";
}

std::optional<std::string> GetPrivateProfileString(const std::string& section,
                                                   const std::string& key,
                                                   const std::string& file_name) {
  if (!ValidName(file_name) || !ini::ValidValue(section) || !ini::ValidValue(key))
    return std::nullopt;
  std::string text;
  if (ReadWhole(Locate(file_name), text) != Load::kOk) return std::nullopt;
  std::optional<std::string> value = ini::FindValue(text, section, key);
  if (value && value->size() > kMaxValue) return std::nullopt;
  return value;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file_name) {
  if (!ValidName(file_name) || !ini::ValidSection(section) || !ini::ValidKey(key) ||
      !ini::ValidValue(value) || value.size() > kMaxValue)
    return false;
  std::string folder = FolderOf(file_name);
  if (!MakeFolders(folder)) return false;
  // Every writer of this name, whatever its case, meets at one lock, and
  // reads, changes and replaces the file while it holds it.
  WriteLock lock(folder + "/." + LowerAscii(BaseName(file_name)) + ".lock");
  if (!lock.Held()) return false;

  std::string target = Locate(file_name);
  if (!FollowLinks(target)) return false;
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
