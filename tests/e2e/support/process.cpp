/*
 * Runs a child program with a changed environment, keeps its output in files and reports how it
 * ended. The constructor forks and sends both output streams into a private temporary folder; Wait
 * polls for the end and records the status once, and Running and the destructor build on it.
 * Output is read back from those files, so it is available only while the Process object lives.
 * RunTool wraps this sequence for short commands and copies the results out before the object
 * goes.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {
std::vector<std::string> MergedEnvironment(const EnvChanges& changes) {
  // The map keeps one entry per name, so a change replaces the inherited value instead of adding a
  // second one.
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq == std::string::npos) continue;
    env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : changes) {
    if (v) env[k] = *v;
    else env.erase(k);
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

std::string MakeTempDir() {
  // mkdtemp replaces the X's in place, so it needs this writable string; an empty result means
  // that no folder was made.
  std::string tmpl = (std::filesystem::temp_directory_path() / "pelmora-e2e-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}
}  // namespace

Process::Process(const std::string& exe, const std::vector<std::string>& args, const EnvChanges& env) {
  m_dir = MakeTempDir();
  std::vector<std::string> env_strings = MergedEnvironment(env);
  std::vector<char*> envp;
  // The pointers refer into env_strings, which must stay alive and unchanged until the exec. Both
  // arrays are built before the fork, which leaves the child little to do but system calls.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{exe};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string out = m_dir + "/stdout", err = m_dir + "/stderr";
  m_pid = fork();
  if (m_pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child can report failure only by its exit code: 126 when a stream cannot be opened, 127
    // when the exec fails. Started() is therefore true even for a missing program.
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // Its own process group, so that stray children go with it.
    setpgid(0, 0);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

Process::~Process() {
  if (m_pid > 0 && !m_ended) {
    // The Wait after the kill collects the child, so that it does not stay behind as a zombie.
    kill(m_pid, SIGKILL);
    Wait(std::chrono::seconds(5));
  }
  if (!m_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
}

// A status can be collected only once, so m_ended remembers it and later calls return at once. A
// limit of zero makes a single check without sleeping.
bool Process::Wait(std::chrono::milliseconds limit) {
  if (m_ended) return true;
  if (m_pid <= 0) return false;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t r = waitpid(m_pid, &m_status, WNOHANG);
    if (r == m_pid) {
      m_ended = true;
      return true;
    }
    if (r < 0) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool Process::Running() { return Started() && !Wait(std::chrono::milliseconds(0)); }

void Process::Signal(int signo) {
  // Once the child is collected the system may give its pid to another process, so no signal is
  // sent after that.
  if (m_pid > 0 && !m_ended) kill(m_pid, signo);
}

std::string Process::Stdout() const { return ReadFile(m_dir + "/stdout"); }
std::string Process::Stderr() const { return ReadFile(m_dir + "/stderr"); }

ToolResult RunTool(const std::vector<std::string>& argv, const EnvChanges& env, std::chrono::milliseconds limit) {
  ToolResult r;
  if (argv.empty()) return r;
  Process p(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()), env);
  r.ended = p.Wait(limit);
  // On a timeout the result keeps exit_code -1 and empty output, and p's destructor kills the
  // tool.
  if (!r.ended) return r;
  r.exit_code = p.ExitCode();
  r.out = p.Stdout();
  r.err = p.Stderr();
  return r;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

TempDir::TempDir() : m_path(MakeTempDir()) {}

TempDir::~TempDir() {
  if (m_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace e2e
