#pragma once

#include <memory>

#include "engine/http.h"
#include "engine/location.h"

namespace qmv::engine {

class Loop;

// The engine's parts over Qt Network and Qt Positioning, built as a module of their own
// (network_module/): loading and linking those libraries costs a start milliseconds, and the
// first screen needs neither, so the program opens the module when it first needs one of them.
struct NetworkModule {
  // HTTP over QNetworkAccessManager; every request carries a transfer time-out.
  std::unique_ptr<Http> (*makeHttp)(Loop& loop, int timeoutMs);
  // The system's position source; nothing when the system offers none.
  std::unique_ptr<Location> (*makeSystemLocation)(Loop& loop);
};

// Opens the module the first time (a few milliseconds) and hands out its parts from then on.
// Throws when the module cannot be opened: the program was built or installed without it.
const NetworkModule& networkModule();

}  // namespace qmv::engine

// The module's one entry, looked up by name when it is opened.
extern "C" const qmv::engine::NetworkModule* qmv_network_module();
