#pragma once

#include <functional>
#include <string>

#include "backend/parse_response.h"

namespace qmv::backend {

// How the REST client reports its answers while someone looks into it; all off in the app.
struct RestDiagnostics {
  bool showStatus = false;         // each record's fields to the diagnostic log
  bool showStatusHeaders = false;  // the answer's HTTP headers kept in the record
  bool showAlert = false;          // the "Parsed!" alert for each answer
  bool showJSON = false;           // each decoded response to the diagnostic log
  bool resultsInResponse = true;   // false: a query's list moves from `response` to `results`
  // Where the "Parsed!" alert goes; the log until the app connects its alerts.
  std::function<void(const std::string& title, const std::string& message)> alert;

  void write(const ParseResponse& record) const;
};

// The text of the "Parsed!" alert.
std::string diagnosticAlertText(const ParseResponse& record);

}  // namespace qmv::backend
