// The fuzz targets' seed corpus and every input a fuzzer once found a fault with, replayed on
// each run of the unit tests.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {
namespace {

class FuzzReplay : public ::testing::TestWithParam<NamedTarget> {};

TEST_P(FuzzReplay, EveryKeptInputIsReadWithoutAFault) {
  const std::filesystem::path dir = QMV_FUZZ_DIR;
  std::size_t replayed = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    const auto folder = dir / kind / GetParam().name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const auto input = engine::readFile(entry.path());
      ASSERT_TRUE(input) << entry.path();
      EXPECT_NO_THROW(GetParam().run(*input)) << entry.path();
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u) << "no seed corpus for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qmv::fuzz
