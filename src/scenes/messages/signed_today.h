#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backend/records/signature.h"
#include "core/language.h"
#include "engine/lifetime.h"

namespace qmv::backend {
class RestClient;
}
namespace qmv::engine {
class Loop;
}

namespace qmv::scenes {

// Today's visit counts as signed when the backend holds a signature of today, with its image,
// for each of the parent's children; for a parent whose children the phone does not know, any.
bool everyChildSigned(const std::vector<long long>& pids,
                      const std::vector<backend::signature::SignedVisit>& signedVisits);

// What the backend says of today's signature, so that the signature row tells a visit signed on
// another phone, or before this phone was signed in, as one signed here.
class SignedToday {
 public:
  SignedToday(backend::RestClient& rest, engine::Loop& loop);

  // Asks the backend again; `onAnswer` runs once its answer is in. A failed answer keeps what the
  // last one said.
  void check(long long parentId, const std::vector<long long>& pids,
             std::function<void()> onAnswer);
  // The last answer found today's visit signed, and today is still that day.
  bool isSigned() const;

 private:
  backend::RestClient& rest_;
  engine::Loop& loop_;
  std::string signedDay_;  // the local date whose visit the backend showed signed
  engine::Lifetime lifetime_;
};

// The question before a second signing on the same day: its title, message and buttons (the
// second signs again).
struct SignAgainQuestion {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};
SignAgainQuestion signAgainQuestion(core::Language language);

}  // namespace qmv::scenes
