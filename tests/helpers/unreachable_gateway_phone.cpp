// The app as main runs it, with its push gateway at an address where nobody answers:
// unreachable_gateway_phone GATEWAY_URL [APP ARGS].
#include <iostream>
#include <vector>

#include "core/settings.h"
#include "desktop_phone.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: unreachable_gateway_phone GATEWAY_URL [APP ARGS]\n";
    return 2;
  }
  auto settings = qmv::core::Settings::builtIn();
  settings.pushGatewayUrl = argv[1];
  std::vector<char*> appArguments{argv[0]};
  appArguments.insert(appArguments.end(), argv + 2, argv + argc);
  appArguments.push_back(nullptr);
  return qmv::runDesktopPhone(static_cast<int>(appArguments.size()) - 1, appArguments.data(),
                              std::move(settings));
}
