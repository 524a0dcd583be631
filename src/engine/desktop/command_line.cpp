/*
 * Turns the program's arguments into DesktopOptions or a one-line error, and lays out the usage
 * text. Both work from one table of flags: the parser looks each argument up there to learn
 * whether a value must follow, and the usage prints the same rows. The parser then picks the
 * option to fill by the flag's name, so a new flag needs a row and a branch.
 */
#include "engine/desktop/command_line.h"

#include <array>

#include "engine/device_profile.h"
#include "engine/text_scale.h"

namespace qmv::engine {

namespace {

struct Flag {
  const char* name;
  const char* value;  // nullptr for a flag that is a switch
  const char* meaning;
};

// A row with a value but no branch in parseCommandLine lands in options.others. The texts ending
// in "one of" are completed by commandLineUsage with the list of choices.
constexpr std::array<Flag, 6> kFlags = {{
    {"--device", "NAME", "the phone profile, one of"},
    {"--data-dir", "DIR", "a phone of its own: profile, device id, keychain, temporary files"},
    {"--screenshot", "FILE", "write the screen to FILE once it has settled, then exit"},
    {"--text-size", "PERCENT", "every text at this size for the run, one of"},
    {"--position", "LAT,LON", "the phone's position in degrees (default: the system's source)"},
    {"--exit-after-first-frame", nullptr,
     "exit once the first screen has been drawn (to time a cold start and its memory)"},
}};

const Flag* findFlag(const std::string& name) {
  for (const Flag& flag : kFlags) {
    if (name == flag.name) return &flag;
  }
  return nullptr;
}

std::string textSizeSteps() {
  std::string steps;
  for (const int step : kTextSizeSteps) steps += (steps.empty() ? "" : ", ") + std::to_string(step);
  return steps;
}

std::string knownDevices() {
  std::string known;
  for (const auto& device : deviceProfileNames()) known += (known.empty() ? "" : ", ") + device;
  return known;
}

}  // namespace

// runDesktop calls this twice: first for the help answer alone, while Qt's own arguments are still
// in the list and may cause an error that is ignored, then again once Qt has removed them.
CommandLineResult parseCommandLine(const std::vector<std::string>& arguments) {
  // Asking for help anywhere wins over any mistake in the rest.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return {std::nullopt, true, {}};
  }
  DesktopOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only the first equals sign splits: --data-dir=/tmp/a=b gives the value /tmp/a=b.
    if (const auto equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const Flag* flag = findFlag(name);
    if (!flag) {
      const bool dashed = name.rfind('-', 0) == 0;
      return {std::nullopt, false,
              (dashed ? "unknown option " : "unexpected argument ") + arguments[i]};
    }
    if (!flag->value) {  // --exit-after-first-frame, the one switch
      if (value) return {std::nullopt, false, name + " takes no value"};
      options.exitAfterFirstFrame = true;
      continue;
    }
    if (!value) {
      if (i + 1 == arguments.size()) return {std::nullopt, false, name + " needs a value"};
      // The next argument is taken even if it starts with a dash, which lets a southern latitude
      // through, as in --position -33.9,151.2.
      value = arguments[++i];
    }
    if (name == "--device") {
      // runDesktop dereferences the profile it finds for this name without a check, so an unknown
      // name has to stop here.
      if (!findDeviceProfile(*value)) {
        return {std::nullopt, false, "unknown device " + *value + "; known: " + knownDevices()};
      }
      options.device = *value;
    } else if (name == "--text-size") {
      options.textSize = parseTextSizeStep(*value);
      if (!options.textSize) {
        return {std::nullopt, false, "text size " + *value + " is none of " + textSizeSteps()};
      }
    } else if (name == "--data-dir") {
      options.dataDir = *value;
    } else if (name == "--screenshot") {
      options.screenshot = *value;
    } else {
      // The position source reads its own flag and judges the value.
      options.others.insert(options.others.end(), {name, *value});
    }
  }
  return {options, false, {}};
}

std::string commandLineUsage(const std::string& program) {
  const auto line = [](std::string left, const std::string& meaning) {
    constexpr std::size_t kMeaningColumn = 24;
    // At least two spaces part the columns: "  --data-dir DIR" (16 characters) is padded to 24,
    // while "  --exit-after-first-frame" (26) pushes its meaning to column 28.
    left.resize(std::max(left.size() + 2, kMeaningColumn), ' ');
    return left + meaning + "\n";
  };
  std::string usage = "usage: " + program + " [OPTIONS]\n";
  for (const Flag& flag : kFlags) {
    std::string meaning = flag.meaning;
    if (std::string(flag.name) == "--device")
      meaning += ": " + knownDevices() + " (default iphone)";
    if (std::string(flag.name) == "--text-size")
      meaning += " " + textSizeSteps() + " (default: the profile's, else 100)";
    usage += line(std::string("  ") + flag.name + (flag.value ? std::string(" ") + flag.value : ""),
                  meaning);
  }
  return usage + line("  -h, --help", "this text");
}

}  // namespace qmv::engine
