#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/records/signature.h"

namespace qmv::scenes::signature {

// The latest position the phone reported; either value may be missing.
struct Position {
  std::optional<double> latitude;
  std::optional<double> longitude;
};

// A position is usable when both values are there and neither is 0: a phone that has no fix
// yet may report 0 for one of them.
bool isUsable(const Position& position);

// "%f,%f" of latitude and longitude, or "0,0" when the position is not usable.
std::string latLongText(const Position& position);

// What the signing of one press of OK records, the same for every patient.
struct SigningFacts {
  long long parentId = 0;
  bool visitor = false;
  std::string deviceId;
  std::string dateTime;  // when OK was pressed
  double currentUpdate = 0;
  bool telepractice = false;
  bool missedVisit = false;
  bool peVisit = false;
  int peChoice = -1;
};

// The `Covid19Sig` record of one patient, without its image link (set once it exists).
backend::signature::Covid19Sig signatureRecord(const SigningFacts& facts, long long pid,
                                               const Position& position,
                                               const std::string& imageUrl,
                                               std::int64_t answeredAtMs);

// The `Covid19SigLog` record of one patient. With readings, it logs a position check that gave up.
backend::signature::Covid19SigLog signatureLogRecord(
    long long parentId, long long pid, std::int64_t nowMs, double currentUpdate,
    const std::optional<nlohmann::json>& readings = std::nullopt);

}  // namespace qmv::scenes::signature
