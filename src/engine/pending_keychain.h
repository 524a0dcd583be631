#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/keychain.h"

namespace qmv::engine {

// A keychain whose store is known only later, once a secret service has answered a probe or has
// failed to: start-up goes on meanwhile. What is written before then is kept here and handed to
// the store when it is known; a read of anything else waits for the store.
class PendingKeychain : public Keychain {
 public:
  // `await` blocks until the store is known and returns it; it runs at most once, on the first
  // read that needs the store, unless the store was handed over before.
  explicit PendingKeychain(std::function<std::unique_ptr<Keychain>()> await);

  // Hands over the store when it becomes known without anyone waiting for it.
  void settle(std::unique_ptr<Keychain> store);

  std::optional<std::string> read(const std::string& key) override;
  bool write(const std::string& key, const std::string& secret) override;
  bool remove(const std::string& key) override;

 private:
  Keychain& store();

  std::function<std::unique_ptr<Keychain>()> await_;
  std::unique_ptr<Keychain> store_;
  // Written (a value) or removed (none) before the store was known, in the last form per key.
  std::map<std::string, std::optional<std::string>> early_;
};

}  // namespace qmv::engine
