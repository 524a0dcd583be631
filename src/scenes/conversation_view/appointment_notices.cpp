#include "scenes/conversation_view/appointment_notices.h"

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"
#include "core/record_fields.h"

namespace qmv::scenes {

namespace message = backend::message;

void sendApptPush(backend::RestClient& rest, long long therapistID, const std::string& time,
                  bool confirmed) {
  rest.sendPush(backend::push::appointmentAnswer(therapistID, time, confirmed),
                [](const backend::ParseResponse&) {});
}

nlohmann::json officeNoticeFields(long long therapistID, const std::string& patientName,
                                  const std::string& time, bool confirmed,
                                  const std::string& drawnDateTime, std::int64_t nowMs,
                                  double currentUpdate) {
  nlohmann::json fields = message::newMessageFields(
      {{"senderID", message::kOfficeId},
       {"receiverID", therapistID},
       {"text", "Appointment for " + patientName + " on " + time + " has been " +
                    (confirmed ? "confirmed" : "declined")},
       {"senderName", message::kOfficeSenderName}},
      nowMs, currentUpdate);
  fields["dateTime"] = drawnDateTime;
  return fields;
}

void sendApptMessage(backend::RestClient& rest, const nlohmann::json& fields) {
  message::createMessage(rest, fields);
}

void sendAppointmentNotices(backend::RestClient& rest, const nlohmann::json& record,
                            const std::string& time, bool confirmed,
                            const std::string& drawnDateTime, std::int64_t nowMs,
                            double currentUpdate) {
  const long long therapist = core::readId(record, "fromTID");
  if (therapist <= 0) return;
  if (!message::isSaturdayReminder(record)) sendApptPush(rest, therapist, time, confirmed);
  sendApptMessage(rest, officeNoticeFields(therapist, core::readText(record, "ptName"), time,
                                           confirmed, drawnDateTime, nowMs, currentUpdate));
}

}  // namespace qmv::scenes
