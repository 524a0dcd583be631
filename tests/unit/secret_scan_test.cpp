/*
 * Plants secrets in a small directory tree, runs findSecrets over it and compares the file and
 * kind of each finding. Sorting the findings first makes the result independent of the order in
 * which the scan visits files.
 */
#include "support/secret_scan.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace qmv::testing {
namespace {

// An output stream does not create directories, so the parents come first. The temporary stream
// closes at the end of its statement, which puts the content on disk before the scan.
void write(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

TEST(SecretScan, NamesEachFileAndKindOnceAndLeavesTheKeychainAlone) {
  TempDir dir;
  const auto root = dir.path() / "phones";
  write(root / "parent/Documents/gameData.txt", R"({"username":"ana","password":"demo1234"})");
  write(root / "parent/keychain.json", R"({"profile-password":"demo1234"})");
  write(root / "therapist/logs/a.log", "token r:abc123 and again r:abc123, key K-1");
  write(root / "clean.txt", "[redacted] nothing here");
  write(dir.path() / "app.log", "sent with K-1");
  const std::vector<Secret> secrets = {{"demo password", "demo1234"},
                                       {"session token", "r:abc123"},
                                       {"master key", "K-1"},
                                       {"master key", ""}};

  auto findings = findSecrets(secrets, {root, dir.path() / "app.log", dir.path() / "missing"});
  std::sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) {
    return a.file.string() + a.kind < b.file.string() + b.kind;
  });
  // One finding each for app.log and gameData.txt and two for a.log, where the repeated token
  // counts once. The missing path and keychain.json add none.
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[0].file, dir.path() / "app.log");
  EXPECT_EQ(findings[0].kind, "master key");
  EXPECT_EQ(findings[1].file, root / "parent/Documents/gameData.txt");
  EXPECT_EQ(findings[1].kind, "demo password");
  EXPECT_EQ(findings[2].file, root / "therapist/logs/a.log");
  EXPECT_EQ(findings[2].kind, "master key");
  EXPECT_EQ(findings[3].kind, "session token");
}

}  // namespace
}  // namespace qmv::testing
