#include "engine/desktop/command_line.h"

#include "engine/device_profile.h"

namespace qmv::engine {

CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
  DesktopOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name != "--device" && name != "--data-dir" && name != "--screenshot") {
      options.others.push_back(arguments[i]);
      continue;
    }
    if (!value) {
      if (i + 1 == arguments.size()) return {std::nullopt, name + " needs a value"};
      value = arguments[++i];
    }
    if (name == "--device") {
      if (!findDeviceProfile(*value)) {
        std::string known;
        for (const auto& device : deviceProfileNames()) known += " " + device;
        return {std::nullopt, "unknown device " + *value + "; known:" + known};
      }
      options.device = *value;
    } else if (name == "--data-dir") {
      options.dataDir = *value;
    } else {
      options.screenshot = *value;
    }
  }
  return {options, {}};
}

}  // namespace qmv::engine
