#pragma once

#include <functional>
#include <string>
#include <string_view>

// The diagnostic log. It is process-wide like stderr: it holds no app state, only where lines go
// and which texts must never reach them. Every password and key the app holds is registered as a
// secret, and each line is scrubbed of all registered secrets before it is written anywhere.
namespace qmv::engine::log {

enum class Level { Info, Warn, Error };

using Sink = std::function<void(Level, const std::string&)>;

void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);

// Secrets shorter than 3 bytes are ignored: redacting them would mangle ordinary text.
void addSecret(std::string_view secret);
std::string scrub(std::string_view line);

// Replaces the sink (stderr by default); returns the previous one so tests can restore it.
Sink setSink(Sink sink);

}  // namespace qmv::engine::log
