#include "backend/push_messages.h"

namespace qmv::backend::push {
namespace {

constexpr const char* kSound = "tts_voice_message.mp3";

// For channel "parent12" the body is {"where": {"channels": "parent12"}, "data": {...}}, so the
// push goes to the installations subscribed to that channel.
nlohmann::json request(const std::string& channel, nlohmann::json data) {
  return {{"where", {{"channels", channel}}}, {"data", std::move(data)}};
}

nlohmann::json alerting(const std::string& channel, const std::string& alert) {
  // "Increment" asks Parse to add one to the badge count instead of setting a fixed number.
  return request(channel, {{"alert", alert}, {"sound", kSound}, {"badge", "Increment"}});
}

}  // namespace

std::string parentChannel(long long parentId) { return "parent" + std::to_string(parentId); }
std::string therapistChannel(long long therapistId) {
  return "therapist" + std::to_string(therapistId);
}

std::string ownChannel(const core::ProfileView& user) {
  return user.isParent() ? parentChannel(user.parentID) : therapistChannel(user.therapistID);
}

nlohmann::json newMessage(const std::string& channel, const std::string& senderUsername) {
  return alerting(channel, senderUsername + " sent you a message");
}

nlohmann::json appointmentAnswer(long long therapistId, const std::string& appointmentTime,
                                 bool confirmed) {
  return alerting(
      therapistChannel(therapistId),
      "Appointment at " + appointmentTime + " has been " + (confirmed ? "confirmed" : "declined"));
}

nlohmann::json signatureReceived(long long therapistId, const std::string& signerName) {
  return alerting(therapistChannel(therapistId),
                  signerName + "'s signature was sent from Tamsorn Text");
}

// Goes to the user's own channel, not to another person. It uses request directly, so it sounds
// and shows a text but leaves the badge count alone.
nlohmann::json signatureError(const core::ProfileView& user) {
  return request(
      ownChannel(user),
      {{"alert", "ERROR\nPlease send the signature again\nPor favor manda la firma otra vez"},
       {"sound", kSound}});
}

nlohmann::json otherDevicesRefresh(const core::ProfileView& user,
                                   const std::string& installationId) {
  return {{"channel", ownChannel(user)}, {"installationId", installationId}};
}

}  // namespace qmv::backend::push
