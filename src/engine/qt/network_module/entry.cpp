/*
 * Fills a constant table with two factory functions and hands out its address through a symbol
 * with C linkage, which dlsym can find by its plain name.
 */
#include "engine/qt/network_module.h"
#include "engine/qt/network_module/qt_http.h"
#include "engine/qt/network_module/qt_location.h"

namespace qmv::engine {
namespace {

std::unique_ptr<Http> makeHttp(Loop& loop, int timeoutMs) {
  return std::make_unique<QtHttp>(loop, timeoutMs);
}

std::unique_ptr<Location> makeSystemLocation(Loop& loop) { return QtLocation::createDefault(loop); }

constexpr NetworkModule kModule{makeHttp, makeSystemLocation};

}  // namespace
}  // namespace qmv::engine

extern "C" const qmv::engine::NetworkModule* qmv_network_module() { return &qmv::engine::kModule; }
