// Numbers beyond the range of the type they are read into, as the fuzzers sent them: each reads as
// the field's default, or is refused in a settings file, instead of being converted out of range.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "backend/parse_response.h"
#include "calendar/time_stamps.h"
#include "core/record_fields.h"
#include "core/settings.h"
#include "engine/files.h"

namespace qmv {
namespace {

using nlohmann::json;

// A double is compared with the long long range before the conversion, because an out-of-range
// cast is undefined in C++. The maximum is about 9.22e18, so 9.3e18 fails just past the edge,
// while -9.2e18 still fits and must come out exact.
TEST(OutOfRangeNumbers, IdsBeyondLongLongReadAsNoId) {
  for (const double far : {5e38, -5e38, 5.4e21, 9.3e18}) {
    EXPECT_EQ(core::readId(json(far)), 0) << far;
    EXPECT_EQ(core::readId(json{{"senderID", far}}, "senderID"), 0) << far;
  }
  EXPECT_EQ(core::readId(json(12.0)), 12);
  EXPECT_EQ(core::readId(json(-9.2e18)), -9'200'000'000'000'000'000LL);
}

// Only the code is dropped: the error text of the same answer must still arrive. The optional
// keeps "no code" apart from a real number, and 101.0 counts as the whole number 101.
TEST(OutOfRangeNumbers, AnErrorCodeBeyondLongLongIsNoCode) {
  const struct {
    const char* body;
    std::optional<long long> code;
  } cases[] = {{R"({"code": 1.0666666e20, "error": "x"})", std::nullopt},
               {R"({"code": -1e300, "error": "x"})", std::nullopt},
               {R"({"code": 101.0, "error": "x"})", 101},
               {R"({"code": 141, "error": "x"})", 141}};
  for (const auto& c : cases) {
    engine::HttpEvent event;
    event.status = 400;
    event.body = c.body;
    const auto record = backend::readJsonAnswer(event);
    EXPECT_EQ(record.code, c.code) << c.body;
    EXPECT_EQ(record.error, "x") << c.body;
  }
}

TEST(OutOfRangeNumbers, DateFieldsFarOutReadAsMissing) {
  const json withoutYear = {{"month", 11}, {"day", 3}};
  // 4294967296 is 2 to the 32nd, which a plain narrowing to 32 bits would turn into year 0.
  // Comparing with the record without a year keeps the test independent of the default year.
  for (const json& far : {json(1e52), json(-1e52), json(-2147483648LL), json(4294967296LL)}) {
    json record = withoutYear;
    record["year"] = far;
    EXPECT_EQ(calendar::localTimeOf(record), calendar::localTimeOf(withoutYear)) << far;
  }
  json near = withoutYear;
  near["year"] = 2024.0;
  EXPECT_EQ(calendar::localTimeOf(near),
            calendar::localTimeOf(json{{"year", 2024}, {"month", 11}, {"day", 3}}));
}

TEST(OutOfRangeNumbers, ASettingsTimeoutBeyondTheTransportsMillisecondsIsRefused) {
  // The settings are otherwise accepted, as the last check shows, so each throw comes from the
  // timeout alone.
  const auto file = engine::readFile(std::string(QMV_FUZZ_DIR) + "/corpus/settings/local");
  ASSERT_TRUE(file);
  json settings = json::parse(*file);
  for (const double seconds : {1e10, 2147484.0, 0.0, -1.0}) {
    settings["network"]["timeoutSeconds"] = seconds;
    EXPECT_THROW(core::Settings::fromJson(settings), std::invalid_argument) << seconds;
  }
  // 2147483 s gives 2147483000 ms, below the 32-bit limit of 2147483647; 2147484 s would give
  // 2147484000 and is refused above.
  settings["network"]["timeoutSeconds"] = 2147483;
  EXPECT_EQ(core::Settings::fromJson(settings).networkTimeoutMs, 2'147'483'000);
}

}  // namespace
}  // namespace qmv
