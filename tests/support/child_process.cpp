/*
 * Collects a child's piped output together with its wait status, and builds a ready-made request
 * for engine tests.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

std::string ReadFromChild(int readFd, pid_t child, int& status) {
  std::string report;
  char buf[4096];
  // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit to be
  // reaped.
  ssize_t n;
  while ((n = ::read(readFd, buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
  ::close(readFd);
  status = 0;
  ::waitpid(child, &status, 0);
  return report;
}

BatchRequest CountRequest(const std::string& dir, const std::string& source) {
  BatchRequest request;
  request.action = BatchAction::CountTic;
  request.layout = Layout::ChosenFile;
  request.sources = {source};
  request.files = RunFiles::From([&dir](std::string_view name) { return dir + "/" + std::string(name); });
  request.engineHost = "www.yandex.ru";
  request.removeRepeats = 1;
  return request;
}
