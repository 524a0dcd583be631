// What sign-in reads from the directory: the parent list's entries of one user name, and an
// answer that is an account record in JSON or a therapist record in XML.
#include "scenes/menu/sign_in_answers.h"

#include "backend/account_answer.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"

namespace qmv::fuzz {

void signInAnswers(std::string_view input) {
  const auto [username, answer] = splitAtLine(input);
  scenes::userEntries(answer, username);
  scenes::sameUserName(username, answer);
  backend::readAccountAnswer(std::string(answer));
  backend::readAccountAnswer(std::string(input));
}

}  // namespace qmv::fuzz
