#pragma once

namespace qmv::core {

// Who the app says it is, on installation records and in version comparisons.
inline constexpr const char* kAppName = "QMV Text";
inline constexpr const char* kAppVersion = "1.56";
inline constexpr const char* kAppMode = "release";
inline constexpr const char* kAppBuild = "2024.3711";
// The running version as a number, compared with the newest version the backend announces and
// written as `onUpdate` on every record the app writes.
inline constexpr double kCurrentUpdate = 1.56;

}  // namespace qmv::core
