#include "backend/records/patient_file.h"

#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::backend::patient_file {
namespace {

using nlohmann::json;

void query(RestClient& rest, json query, OnFound<PatientFile> onFound) {
  rest.getObjects(kClass, query, [onFound = std::move(onFound)](const ParseResponse& answer) {
    if (onFound) onFound(readFound(answer, &read));
  });
}

}  // namespace

PatientFile read(const json& record) {
  PatientFile file;
  if (!record.is_object()) return file;
  file.objectId = core::readText(record, "objectId");
  file.ID = core::readId(record, "ID");
  file.parentID = core::readId(record, "parentID");
  file.name = core::readText(record, "name");
  const auto lang = record.find("langPreference");
  file.hasLangPreference = lang != record.end() && lang->is_string();
  if (file.hasLangPreference) file.langPreference = lang->get<std::string>();
  for (std::size_t i = 0; i < kTherapistFields.size(); ++i) {
    file.therapistIds[i] = core::readId(record, kTherapistFields[i]);
  }
  return file;
}

void queryPatient(RestClient& rest, long long pid, OnFound<PatientFile> onFound) {
  query(rest, {{"where", {{"ID", pid}}}}, std::move(onFound));
}

// Pages follow the objectId, which every record has once and which records added or discharged
// meanwhile cannot shift, as they would shift a count of records to skip.
void queryCurrentPatientsPage(RestClient& rest, const std::string& afterObjectId,
                              OnFound<PatientFile> onFound) {
  json where = {{"discharged", 0}};
  if (!afterObjectId.empty()) where["objectId"] = {{"$gt", afterObjectId}};
  query(rest, {{"where", where}, {"order", "objectId"}, {"limit", kCurrentPatientsPageSize}},
        std::move(onFound));
}

void saveLangPreference(RestClient& rest, const std::string& objectId,
                        const std::string& langPreference, double currentUpdate) {
  rest.updateObject(kClass, objectId,
                    {{"langPreference", langPreference}, {"onUpdate", currentUpdate}}, {});
}

}  // namespace qmv::backend::patient_file
