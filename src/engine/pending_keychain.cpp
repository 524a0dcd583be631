/*
 * Buffers writes and removals until a store is there, then replays them into it and passes later
 * calls straight through; only a read of a key not buffered makes it wait.
 */
#include "engine/pending_keychain.h"

#include "engine/log.h"

namespace qmv::engine {

PendingKeychain::PendingKeychain(std::function<std::unique_ptr<Keychain>()> await)
    : await_(std::move(await)) {}

void PendingKeychain::settle(std::unique_ptr<Keychain> store) {
  // The first store handed over wins; if settle() ran during the wait in store(), the one the wait
  // returns is dropped here.
  if (store_ || !store) return;
  store_ = std::move(store);
  await_ = nullptr;
  for (const auto& [key, value] : early_) {
    if (value) {
      store_->write(key, *value);
    } else {
      store_->remove(key);
    }
  }
  early_.clear();
}

Keychain& PendingKeychain::store() {
  if (!store_) {
    // Kept alive here: while it waits, the store may be handed over through settle().
    const auto await = std::move(await_);
    settle(await());
  }
  return *store_;
}

std::optional<std::string> PendingKeychain::read(const std::string& key) {
  // A buffered removal is found as an empty optional and answers as no secret, without waiting.
  if (auto it = early_.find(key); it != early_.end()) return it->second;
  return store().read(key);
}

bool PendingKeychain::write(const std::string& key, const std::string& secret) {
  if (store_) return store_->write(key, secret);
  log::addSecret(secret);
  early_[key] = secret;
  return true;
}

bool PendingKeychain::remove(const std::string& key) {
  if (store_) return store_->remove(key);
  early_[key] = std::nullopt;
  return true;
}

}  // namespace qmv::engine
