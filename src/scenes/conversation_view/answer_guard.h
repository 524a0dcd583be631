#pragma once

namespace qmv::scenes {

// Scene-wide: at most one answer of any row (confirm, decline or survey) is in progress at a
// time, and none starts while an answer's question is open, so a second press anywhere is
// simply ignored. A notification does not reload the conversation under an open question.
struct AnswerGuard {
  bool callingConfirmDecline = false;
  bool showingAlert = false;
};

}  // namespace qmv::scenes
