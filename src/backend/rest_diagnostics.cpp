/*
 * Turns one backend answer into up to three independent diagnostic reports, each behind its own
 * flag; the alert's text is built apart from its delivery, so a connected alert and the log
 * fallback carry the same message.
 */
#include "backend/rest_diagnostics.h"

#include <cstdio>

#include "engine/log.h"

namespace qmv::backend {

std::string diagnosticAlertText(const ParseResponse& record) {
  char line[64];
  std::snprintf(line, sizeof line, "Net Status: %d \n", record.httpStatusCode);
  std::string text = line;
  if (record.error) {
    // The buffer can be reused because `text` already holds its own copy of the status line. A
    // record without a code prints 0.
    std::snprintf(line, sizeof line, "Parse Code: %lld \n", record.code.value_or(0));
    text += line;
    text += "Error: " + *record.error;
  } else {
    text += "Parse action was successful!";
  }
  return text;
}

void RestDiagnostics::write(const ParseResponse& record) const {
  if (showJSON && record.response) engine::log::info(record.response->dump());
  if (showStatus) {
    engine::log::info("parseResponse status=" + std::to_string(record.httpStatusCode) +
                      " networkError=" + (record.networkError ? "true" : "false") +
                      " bytes=" + std::to_string(record.networkBytesTransferred) +
                      " code=" + (record.code ? std::to_string(*record.code) : "") +
                      " error=" + record.error.value_or(""));
  }
  if (showAlert) {
    const std::string text = diagnosticAlertText(record);
    if (alert) {
      alert("Parsed!", text);
    } else {
      engine::log::info("Parsed! " + text);
    }
  }
}

}  // namespace qmv::backend
