#pragma once

#include <optional>
#include <string>

#include "backend/records/found_records.h"

namespace qmv::backend {

class RestClient;

// The backend classes `Covid19Sig` (a parent's signature for one patient's visit, with its image)
// and `Covid19SigLog` (a signing that was begun: logged before the position check).
namespace signature {

inline constexpr const char* kClass = "Covid19Sig";
inline constexpr const char* kLogClass = "Covid19SigLog";
// The file field of the signature's image.
inline constexpr const char* kImageField = "imgFile";

struct Covid19Sig {
  long long pid = 0;
  long long parentID = 0;
  std::string latLong{};  // "%f,%f", or "0,0" without a usable position
  std::string deviceID{};
  bool visitor = false;
  std::string SDate{};
  std::string dateTime{};
  double onUpdate = 0;
  int telepractice = 0;
  int missedVisit = 0;
  int peVisit = 0;
  int peChoice = -1;
  std::string imgURL{};
};

// What a check of a stored signature finds.
struct StoredSignature {
  bool hasImage = false;  // `imgFile` is linked
};

// A signature as the day's check reads it: the patient whose visit it signs.
struct SignedVisit {
  long long pid = 0;
};

struct Covid19SigLog {
  long long parentID = 0;
  long long pid = 0;
  std::string dateTime{};
  std::string logDate{};
  double onUpdate = 0;
  // The position readings of a check that gave up; such a log is an error (`isError` 1).
  std::optional<nlohmann::json> allLocs{};
};

nlohmann::json toJson(const Covid19Sig& signature);
nlohmann::json toJson(const Covid19SigLog& log);
StoredSignature readStored(const nlohmann::json& record);
SignedVisit readSignedVisit(const nlohmann::json& record);

// Creates the signature; its answer names the new objectId.
void createSignature(RestClient& rest, const Covid19Sig& signature, ParseCallback onAnswer);
// Links the uploaded image file to the stored signature.
void linkImage(RestClient& rest, const std::string& objectId, const std::string& fileName,
               ParseCallback onAnswer);
// Reads the stored signature back, to see whether its image is linked.
void queryStored(RestClient& rest, const std::string& objectId, OnFound<StoredSignature> onFound);
void createLog(RestClient& rest, const Covid19SigLog& log);
// The parent's signatures of the local date `day` ("%Y-%m-%d") that hold their image: the visits
// signed that day. A signature whose image never arrived is no signed visit.
void querySignedOn(RestClient& rest, long long parentId, const std::string& day,
                   OnFound<SignedVisit> onFound);

}  // namespace signature
}  // namespace qmv::backend
