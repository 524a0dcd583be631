#include "backend/records/signature.h"

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::signature {

using nlohmann::json;

json toJson(const Covid19Sig& signature) {
  return {{"pid", signature.pid},
          {"parentID", signature.parentID},
          {"latLong", signature.latLong},
          {"deviceID", signature.deviceID},
          {"visitor", signature.visitor},
          {"SDate", signature.SDate},
          {"dateTime", signature.dateTime},
          {"onUpdate", signature.onUpdate},
          {"telepractice", signature.telepractice},
          {"missedVisit", signature.missedVisit},
          {"peVisit", signature.peVisit},
          {"peChoice", signature.peChoice},
          {"imgURL", signature.imgURL}};
}

json toJson(const Covid19SigLog& log) {
  json record{{"parentID", log.parentID},
              {"pid", log.pid},
              {"dateTime", log.dateTime},
              {"logDate", log.logDate},
              {"onUpdate", log.onUpdate}};
  if (log.allLocs) {
    record["allLocs"] = *log.allLocs;
    record["isError"] = 1;
  }
  return record;
}

StoredSignature readStored(const json& record) {
  return {record.is_object() && record.contains(kImageField)};
}

SignedVisit readSignedVisit(const json& record) { return {core::readId(record, "pid")}; }

void createSignature(RestClient& rest, const Covid19Sig& signature, ParseCallback onAnswer) {
  rest.createObject(kClass, toJson(signature), std::move(onAnswer));
}

void linkImage(RestClient& rest, const std::string& objectId, const std::string& fileName,
               ParseCallback onAnswer) {
  rest.linkFile(kClass, objectId, kImageField, fileName, fileName, std::move(onAnswer));
}

void queryStored(RestClient& rest, const std::string& objectId, OnFound<StoredSignature> onFound) {
  rest.getObjects(kClass, {{"where", {{"objectId", objectId}}}},
                  [onFound = std::move(onFound)](const ParseResponse& answer) {
                    if (onFound) onFound(readFound(answer, &readStored));
                  });
}

void createLog(RestClient& rest, const Covid19SigLog& log) {
  rest.createObject(kLogClass, toJson(log), [](const ParseResponse&) {});
}

void querySignedOn(RestClient& rest, long long parentId, const std::string& day,
                   OnFound<SignedVisit> onFound) {
  const json where{{"parentID", parentId}, {"SDate", day}, {kImageField, {{"$exists", true}}}};
  rest.getObjects(kClass, {{"where", where}},
                  [onFound = std::move(onFound)](const ParseResponse& answer) {
                    if (onFound) onFound(readFound(answer, &readSignedVisit));
                  });
}

}  // namespace qmv::backend::signature
