#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/profile_view.h"

namespace qmv::backend::push {

std::string parentChannel(long long parentId);
std::string therapistChannel(long long therapistId);
// The signed-in user's own channel: the parent's when the profile is a parent's, else the
// therapist's.
std::string ownChannel(const core::ProfileView& user);

// The request bodies of every push the app sends.
nlohmann::json newMessage(const std::string& channel, const std::string& senderUsername);
nlohmann::json appointmentAnswer(long long therapistId, const std::string& appointmentTime,
                                 bool confirmed);
nlohmann::json signatureReceived(long long therapistId, const std::string& signerName);
nlohmann::json signatureError(const core::ProfileView& user);

// The empty push that clears the user's notifications on their other devices goes through the
// backend's function of this name: only the backend knows whether the user has another device,
// and it pushes to those alone, never back to the calling installation.
inline constexpr const char* kRefreshOtherDevicesFunction = "refreshOtherDevices";
// The function's parameters: the user's own channel and the calling device's installation id.
nlohmann::json otherDevicesRefresh(const core::ProfileView& user,
                                   const std::string& installationId);

}  // namespace qmv::backend::push
