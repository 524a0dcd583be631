#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTcpServer>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace qmv {
namespace {

// An address on this machine where nothing listens: the port was free a moment ago.
std::string closedAddress() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// The push client is still waiting to try the gateway again when the window closes; the app must
// end cleanly anyway (it once cancelled that wait on a loop that was already gone, and aborted).
TEST(DesktopExit, EndsCleanlyWhileThePushGatewayCannotBeReached) {
  qmv::testing::TempDir dir;
  const std::string helper = std::string(QMV_TEST_HELPERS) + "/unreachable_gateway_phone";
  const std::string gateway = closedAddress();
  const std::string dataDir = (dir.path() / "phone").string();
  const std::string shot = (dir.path() / "screen.png").string();
  const char* argv[] = {helper.c_str(), gateway.c_str(), "--data-dir", dataDir.c_str(),
                        "--screenshot", shot.c_str(),    nullptr};
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  // The phone keeps decoded images in the user's cache folder: here, in the test's own folder.
  const std::string cache = "XDG_CACHE_HOME=" + (dir.path() / "cache").string();
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable) {
    if (std::string_view(*variable).rfind("XDG_CACHE_HOME=", 0) != 0)
      environment.push_back(*variable);
  }
  environment.push_back(const_cast<char*>(cache.c_str()));
  environment.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&pid, helper.c_str(), &actions, nullptr, const_cast<char**>(argv),
                        environment.data()),
            0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);

  // Its log ends when it exits; the screenshot comes once the login screen has settled, within
  // the simulator's own bound of 20 s.
  std::string log;
  pollfd reading{out[0], POLLIN, 0};
  char chunk[4096];
  bool ended = false;
  while (!ended && ::poll(&reading, 1, 60'000) > 0) {
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    ended = got <= 0;
    if (!ended) log.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(ended) << "still running after a minute; its log:\n" << log;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << log;
  EXPECT_TRUE(std::filesystem::exists(shot)) << log;
}

}  // namespace
}  // namespace qmv
