#include "engine/qt/network_module.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace qmv::engine {
namespace {

const NetworkModule& openNetworkModule() {
  // Everything the module needs at once, so that a library it lacks shows here and not later.
  void* module = dlopen(QMV_NETWORK_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    throw std::runtime_error(std::string("cannot open the network module: ") + dlerror());
  }
  using Entry = const NetworkModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "qmv_network_module"));
  if (!entry) {
    throw std::runtime_error(std::string("the network module has no entry: ") + dlerror());
  }
  return *entry();
}

}  // namespace

const NetworkModule& networkModule() {
  static const NetworkModule& module = openNetworkModule();
  return module;
}

}  // namespace qmv::engine
