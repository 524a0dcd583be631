#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/file_stamp.h"
#include "core/profile_view.h"
#include "engine/keychain.h"
#include "engine/subscription.h"

namespace qmv::core {

// The phone's one persistent record (who is signed in, the device's registration ids, the
// language and a few caches), kept as JSON in "gameData.txt" in the documents folder. The password
// never touches the file: it lives in the keychain and is merged in on every loadGameData().
class ProfileStore {
 public:
  ProfileStore(std::filesystem::path documentsDir, engine::Keychain& keychain);

  static nlohmann::json defaults();

  // The record as the file holds it now. A missing or near-empty file is replaced by the
  // defaults; an unreadable one is kept aside under another name and replaced by the defaults too.
  // The file is read again only when it may have changed since this store last read or wrote it
  // (another store, or a hand outside the app, may write it too), so screens may load as often
  // as they like; see FileStamp for how soon after a write the file is trusted unread.
  nlohmann::json loadGameData();
  // Writes the whole record; the old file stays intact until the new one is complete. False when
  // it could not be written (a full disk): the record and the password stay the stored ones. A
  // record handed over is kept without a copy (a therapist's thousands of parents).
  bool saveGameData(const nlohmann::json& profile) { return saveGameData(nlohmann::json(profile)); }
  bool saveGameData(nlohmann::json&& profile);
  // Sign-out: the record becomes the defaults but for what belongs to the device (its push token
  // and the ids of its installation and install log), and the password leaves the keychain. False
  // when the record could not be written; the password goes all the same.
  bool forgetPerson();
  // The one listener that hears when saving begins to fail: at the first failed save, and again
  // only once a save has succeeded since. A new subscription takes the place of the last.
  engine::Subscription onSaveFailing(std::function<void()> listener);
  // The typed fields of the record that loadGameData() returns: cheap enough for every drawn row,
  // and never waiting for the keychain.
  ProfileView view();
  // Counts the records this store has taken in (read or written): what was learnt from view() at
  // one count holds while the count stays, without asking again.
  std::uint64_t records() const { return records_; }

  std::filesystem::path file() const { return file_; }

 private:
  // The record last read from or written to the file, and what the file looked like then.
  struct Snapshot {
    nlohmann::json record;
    ProfileView view;
    std::optional<std::string> content;  // none when the record never reached the file
    std::optional<FileStamp> stamp;
  };

  const Snapshot& current();
  // The load rule's record for the file's content; the password is merged in by loadGameData().
  std::optional<nlohmann::json> decode(const std::string& content);
  void remember(std::optional<std::string> content, nlohmann::json record);
  void keepAside(const std::string& content);

  std::filesystem::path file_;
  engine::Keychain& keychain_;
  std::optional<Snapshot> snapshot_;
  std::uint64_t records_ = 0;
  // The last save failed: the failures that follow belong to the run already told.
  bool failing_ = false;
  struct FailureListener {
    std::uint64_t id = 0;
    std::function<void()> listener;
  };
  // Shared with the subscription, so a handle that outlives the store cancels nothing.
  std::shared_ptr<FailureListener> failureListener_ = std::make_shared<FailureListener>();
};

}  // namespace qmv::core
