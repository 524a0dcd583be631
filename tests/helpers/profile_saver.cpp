// Saves the profile over and over until it is killed, so a test can kill it mid-save.
#include <iostream>

#include "core/profile_store.h"
#include "engine/file_keychain.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: profile_saver DATA_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  qmv::engine::FileKeychain keychain(dir / "keychain.json");
  qmv::core::ProfileStore store(dir, keychain);
  for (long round = 0;; ++round) {
    nlohmann::json profile = store.loadGameData();
    profile["round"] = round;
    // A profile of a few hundred kilobytes, so that a kill lands inside a write most of the time.
    profile["ptCalDays"] = nlohmann::json::array();
    for (int i = 0; i < 4000; ++i) profile["ptCalDays"].push_back({{"day", i}, {"round", round}});
    store.saveGameData(profile);
    if (round == 0) std::cout << "ready" << std::endl;
  }
}
