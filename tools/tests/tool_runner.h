// Running the built px-sdp from a test: its exit status and both outputs.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace pxtooltest {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
  long maxRssKb = 0; // the peak resident size of the run
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs px-sdp with args; env adds NAME=VALUE entries to an environment
// that never holds the tool's credential variable otherwise.
inline ToolRun RunTool(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {},
                       const std::string& stdinPath = "/dev/null") {
  char outPath[] = "/tmp/px_sdp_rtsp_out_XXXXXX";
  char errPath[] = "/tmp/px_sdp_rtsp_err_XXXXXX";
  int outFd = mkstemp(outPath);
  int errFd = mkstemp(errPath);
  EXPECT_GE(outFd, 0);
  EXPECT_GE(errFd, 0);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "PX_SDP_RTSP_USER=", 17) != 0) envText.emplace_back(*e);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envText)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{PX_SDP_TOOL};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argText)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  // A child that posix_spawn starts runs in this process's memory until it
  // execs, and the kernel takes the peak resident size of that memory into
  // the child's: the tool's figure would be at least this test's own peak
  // (the outputs of the runs before). A forked child starts from a copy,
  // counted at what is resident at the fork, which malloc_trim brings down
  // to what this process still uses. Between the fork and the exec the child
  // calls only dup2, execve and _exit.
  const int inFd = open(stdinPath.c_str(), O_RDONLY);
  malloc_trim(0);
  ToolRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (inFd >= 0) dup2(inFd, STDIN_FILENO);
    execve(PX_SDP_TOOL, argv.data(), envp.data());
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.maxRssKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (inFd >= 0) close(inFd);
  close(outFd);
  close(errFd);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  unlink(outPath);
  unlink(errPath);
  return run;
}

} // namespace pxtooltest
