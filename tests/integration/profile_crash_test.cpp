/*
 * Kills the profile_saver helper 40 times at random moments and checks after each kill that the
 * profile on disk is whole. All attempts share one directory, so each saver starts from what the
 * killed one left. startSaver hands over the process id and the pipe's read end; the test then
 * kills, reaps and closes in that order before it reads the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "core/profile_store.h"
#include "engine/files.h"
#include "support/fake_keychain.h"
#include "support/temp_dir.h"

extern char** environ;

namespace qmv::app {
namespace {

// Starts the saver and returns once it has finished its first save, so every kill lands in the
// middle of the loop of load and save.
pid_t startSaver(const std::string& helper, const std::string& dataDir, int& readFd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const char* argv[] = {helper.c_str(), dataDir.c_str(), nullptr};
  pid_t pid = -1;
  const int rc =
      posix_spawn(&pid, helper.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or the read below would block forever if the saver died before
  // its first save; now it sees end of file.
  close(fds[1]);
  readFd = fds[0];
  if (rc != 0) return -1;
  char ready[6] = {};
  // Takes the five letters of "ready" and leaves the newline in the pipe.
  if (read(readFd, ready, 5) != 5) return -1;  // bounded by the saver's first save
  return pid;
}

TEST(ProfileCrash, KilledMidSaveAlwaysLeavesAValidProfile) {
  const std::string helper = std::string(QMV_TEST_HELPERS) + "/profile_saver";
  qmv::testing::TempDir dir;
  // The fixed seed repeats the same delays on every run, though where a kill lands still depends
  // on scheduling.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayUs(0, 30'000);

  long lastRound = -1;
  for (int attempt = 0; attempt < 40; ++attempt) {
    int fd = -1;
    const pid_t pid = startSaver(helper, dir.path().string(), fd);
    ASSERT_GT(pid, 0) << "could not start " << helper;
    usleep(static_cast<useconds_t>(delayUs(random)));  // a random moment inside the save loop
    kill(pid, SIGKILL);
    int status = 0;
    // Once the saver is reaped it can write no more, so the file read next is final.
    waitpid(pid, &status, 0);
    close(fd);

    const auto content = engine::readFile(dir.path() / "gameData.txt");
    ASSERT_TRUE(content.has_value());
    const auto profile = nlohmann::json::parse(*content, nullptr, false);
    ASSERT_TRUE(profile.is_object()) << "torn profile after kill " << attempt;
    ASSERT_TRUE(profile.contains("round"));
    // The saver counts from 0 in each process, so rounds need not grow from one attempt to the
    // next.
    EXPECT_GE(profile["round"].get<long>(), 0);
    // The saver writes 4000 days each round, so a smaller count means entries were lost.
    EXPECT_EQ(profile["ptCalDays"].size(), 4000u);
    lastRound = profile["round"].get<long>();
  }
  EXPECT_GE(lastRound, 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos);
  }
}

}  // namespace
}  // namespace qmv::app
