// The libFuzzer entry of one target, chosen when the fuzzer is built (QMV_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "fuzz_targets.h"

namespace {

qmv::fuzz::Target chosen() {
  for (const auto& target : qmv::fuzz::targets()) {
    if (std::strcmp(target.name, QMV_FUZZ_TARGET) == 0) return target.run;
  }
  std::cerr << "no fuzz target named " << QMV_FUZZ_TARGET << "\n";
  std::abort();
}

}  // namespace

// The zone of the test binaries, which changes to and from daylight saving time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "America/Chicago", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qmv::fuzz::Target run = chosen();
  run({reinterpret_cast<const char*>(data), size});
  return 0;
}
