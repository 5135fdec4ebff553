#pragma once
// Child processes for the end-to-end tests: a built program or an X tool,
// with its own environment and its output kept in files.
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Changes to the test's own environment: a value sets, nullopt unsets.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class Process {
 public:
  Process(const std::string& exe, const std::vector<std::string>& args, const EnvChanges& env);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Waits up to limit for the process to end; true when it has.
  bool Wait(std::chrono::milliseconds limit);
  bool Running();
  void Signal(int signo);

  // After it ended: how.
  bool Exited() const { return m_ended && WIFEXITED(m_status); }
  int ExitCode() const { return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
  bool Signaled() const { return m_ended && WIFSIGNALED(m_status); }
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_ended = false;
  std::string m_dir;
};

struct ToolResult {
  bool ended = false;
  int exit_code = -1;
  std::string out, err;
};

// Runs a tool to its end (killed after limit).
ToolResult RunTool(const std::vector<std::string>& argv, const EnvChanges& env,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

// Whether a program is found on PATH.
bool OnPath(const std::string& name);

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace e2e
