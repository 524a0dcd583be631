#include "core/profile_store.h"

#include <utility>

#include "engine/files.h"
#include "engine/log.h"

namespace qmv::core {
namespace {

constexpr const char* kPasswordKey = "profile-password";
// Content this short cannot hold a profile: treated as no profile at all.
constexpr std::size_t kNearEmptyBytes = 10;

}  // namespace

ProfileStore::ProfileStore(std::filesystem::path documentsDir, engine::Keychain& keychain)
    : file_(std::move(documentsDir) / "gameData.txt"), keychain_(keychain) {}

nlohmann::json ProfileStore::defaults() {
  using nlohmann::json;
  return json{{"username", ""},
              {"password", ""},
              {"tids", json::array()},
              {"tNames", json::array()},
              {"pids", json::array()},
              {"parentID", 0},
              {"deviceToken", ""},
              {"installationID", ""},
              {"logID", ""},
              {"therapistID", 0},
              {"channels", json::array()},
              {"parentIDs", json::array()},
              {"name", ""},
              {"firstOpen", false},
              {"visitor", false},
              {"ptCalDays", json::array()},
              {"preemptives", json::array()},
              {"holidays", json::array()},
              {"langPreference", ""}};
}

nlohmann::json ProfileStore::loadGameData() {
  nlohmann::json record = current().record;
  // Asked for here and not when the file is read, so that what only needs the view (the login
  // screen's first frame) never waits for the keychain.
  const auto legacy = record.find("password");
  if (legacy == record.end() || !legacy->is_string()) {
    if (auto stored = keychain_.read(kPasswordKey)) record["password"] = *stored;
  }
  return record;
}

ProfileView ProfileStore::view() { return current().view; }

const ProfileStore::Snapshot& ProfileStore::current() {
  if (snapshot_ && snapshot_->stamp && snapshot_->stamp->vouchesFor(file_)) return *snapshot_;
  const auto content = engine::readFile(file_);
  if (content && snapshot_ && snapshot_->content == *content) {
    // Written again with the same bytes, or too recently for the stamp to tell.
    snapshot_->stamp = FileStamp::of(file_);
    return *snapshot_;
  }
  if (content) {
    if (auto profile = decode(*content)) {
      // A password in the clear leaves the file as soon as the keychain holds it.
      const bool clearPassword = profile->contains("password");
      if (!clearPassword || !saveGameData(*profile) || !snapshot_) {
        remember(*content, std::move(*profile));
      }
      return *snapshot_;
    }
    if (content->size() > kNearEmptyBytes) keepAside(*content);
  }
  auto profile = defaults();
  if (!saveGameData(profile) || !snapshot_) remember(std::nullopt, std::move(profile));
  return *snapshot_;
}

std::optional<nlohmann::json> ProfileStore::decode(const std::string& content) {
  if (content.size() <= kNearEmptyBytes) return std::nullopt;
  auto profile = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
  if (!profile.is_object()) return std::nullopt;
  if (auto legacy = profile.find("password"); legacy != profile.end() && legacy->is_string()) {
    // A file from before the keychain: its password moves there.
    keychain_.write(kPasswordKey, legacy->get<std::string>());
  }
  return profile;
}

void ProfileStore::remember(std::optional<std::string> content, nlohmann::json record) {
  Snapshot snapshot;
  snapshot.view = profileView(record);
  snapshot.record = std::move(record);
  if (content) snapshot.stamp = FileStamp::of(file_);
  snapshot.content = std::move(content);
  snapshot_ = std::move(snapshot);
  ++records_;
}

bool ProfileStore::saveGameData(nlohmann::json&& profile) {
  nlohmann::json onDisk = std::move(profile);
  std::optional<std::string> password;
  if (onDisk.is_object()) {
    if (auto stored = onDisk.find("password"); stored != onDisk.end()) {
      if (stored->is_string()) password = stored->get<std::string>();
      onDisk.erase(stored);
    }
  }
  const std::string bytes = onDisk.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!engine::writeFileAtomically(file_, bytes)) {
    engine::log::warn("profile could not be saved; the previous file stays");
    if (!std::exchange(failing_, true) && failureListener_->listener) {
      // A copy: the listener may subscribe another in its place while it is called.
      const auto listener = failureListener_->listener;
      listener();
    }
    return false;
  }
  failing_ = false;
  // Only after the file: a profile that could not be saved keeps its own user's password.
  if (password) keychain_.write(kPasswordKey, *password);
  // What the next load would make of the file, without reading back what was just written (a list
  // of thousands of parents makes that the larger part of a save); a record that the load rule
  // would replace is left for that load to replace. Text that is no UTF-8 is written replaced, so
  // only then is the file's own reading the record.
  if (!onDisk.is_object() || bytes.size() <= kNearEmptyBytes) {
    snapshot_.reset();
  } else if (bytes.find("\xEF\xBF\xBD") == std::string::npos) {
    remember(bytes, std::move(onDisk));
  } else if (auto stored = decode(bytes)) {
    remember(bytes, std::move(*stored));
  } else {
    snapshot_.reset();
  }
  return true;
}

bool ProfileStore::forgetPerson() {
  const nlohmann::json before = current().record;
  nlohmann::json nobody = defaults();
  nobody.erase("password");
  for (const char* device : {"deviceToken", "installationID", "logID"}) {
    if (const auto kept = before.find(device); kept != before.end()) nobody[device] = *kept;
  }
  keychain_.remove(kPasswordKey);
  return saveGameData(std::move(nobody));
}

engine::Subscription ProfileStore::onSaveFailing(std::function<void()> listener) {
  const std::uint64_t id = failureListener_->id + 1;
  *failureListener_ = {id, std::move(listener)};
  return engine::Subscription([held = std::weak_ptr<FailureListener>(failureListener_), id] {
    if (const auto slot = held.lock(); slot && slot->id == id) slot->listener = nullptr;
  });
}

void ProfileStore::keepAside(const std::string& content) {
  // Never delete what might be a user's data: park it beside the profile under a new name.
  for (int n = 1;; ++n) {
    auto aside = file_;
    aside += ".unreadable-" + std::to_string(n);
    if (std::filesystem::exists(aside)) continue;
    if (engine::writeFileAtomically(aside, content)) {
      engine::log::warn("profile file was not JSON; kept aside as " + aside.filename().string());
    }
    return;
  }
}

}  // namespace qmv::core
