/*
 * Tells the therapist how a reminder's appointment was answered, by a push and by a message from
 * the office. sendAppointmentNotices() takes the therapist from the answered message, then hands
 * the time and the answer to both senders. Neither reports a result to its caller, so the answer
 * flow does not wait for a notice or react to one that fails.
 */
#include "scenes/conversation_view/appointment_notices.h"

#include "backend/message_record.h"
#include "backend/push_messages.h"
#include "backend/rest_client.h"

namespace qmv::scenes {

namespace message = backend::message;

void sendApptPush(backend::RestClient& rest, long long therapistID, const std::string& time,
                  bool confirmed) {
  // The response is dropped: the answer is already stored by the time confirm_rows.cpp asks for
  // this push.
  rest.sendPush(backend::push::appointmentAnswer(therapistID, time, confirmed),
                [](const backend::ParseResponse&) {});
}

message::NewText officeNotice(long long therapistID, const std::string& patientName,
                              const std::string& time, bool confirmed,
                              const std::string& drawnDateTime, std::int64_t nowMs,
                              double currentUpdate) {
  message::NewText notice =
      message::writtenAt({.text = "Appointment for " + patientName + " on " + time + " has been " +
                                  (confirmed ? "confirmed" : "declined"),
                          .senderID = message::kOfficeId,
                          .receiverID = therapistID,
                          .senderName = message::kOfficeSenderName},
                         nowMs, currentUpdate);
  // Set after writtenAt(), which works from `nowMs`, so that the notice carries the same
  // `dateTime` as the answer record.
  notice.dateTime = drawnDateTime;
  return notice;
}

void sendApptMessage(backend::RestClient& rest, const message::NewText& notice) {
  message::createMessage(rest, notice);
}

void sendAppointmentNotices(backend::RestClient& rest, const message::Message& record,
                            const std::string& time, bool confirmed,
                            const std::string& drawnDateTime, std::int64_t nowMs,
                            double currentUpdate) {
  const long long therapist = record.fromTID;
  if (therapist <= 0) return;
  if (!record.isSaturdayReminder()) sendApptPush(rest, therapist, time, confirmed);
  sendApptMessage(rest, officeNotice(therapist, record.ptName, time, confirmed, drawnDateTime,
                                     nowMs, currentUpdate));
}

}  // namespace qmv::scenes
