#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/live_backend.h"

namespace qmv::testing {

// A text that must never be written anywhere in the clear, and what it is, for the report.
struct Secret {
  std::string kind;
  std::string value;
};

// A file that holds a secret: which file, and which kind of secret (never the secret itself).
struct SecretFinding {
  std::filesystem::path file;
  std::string kind;
};

// Every regular file below the roots (a root may also be a single file; missing roots are
// skipped) that holds one of the secrets. Files named `keychain.json`, the keychain's own store,
// are not looked into.
std::vector<SecretFinding> findSecrets(const std::vector<Secret>& secrets,
                                       const std::vector<std::filesystem::path>& roots);

// The secrets of the local demo practice: every password of the directory's seed, the keys of
// the app's settings and the devserver's master key, and the session tokens the backend has
// issued (read with the master key).
std::vector<Secret> demoPracticeSecrets(LiveBackend& live);

// Where the local backend writes logs: each devserver state folder's logs and Parse Server's own
// log folder in the repository.
std::vector<std::filesystem::path> devserverLogFolders();

}  // namespace qmv::testing
