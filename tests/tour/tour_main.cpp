// ./qmv tour DIR: a parent's phone and a therapist's phone, side by side in one process against
// the local backend, walked through the app; each step leaves a numbered screenshot in DIR and a
// line in DIR/tour.txt saying what it shows. A later screen adds its steps to the list below.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/table_view.h"
#include "tour/live_phone.h"
#include "tour/signature_tour.h"

namespace qmv::testing {
namespace {

constexpr long long kParent = 501;
constexpr long long kTherapist = 12;

struct Step {
  std::string name;
  std::string shows;
  LivePhone* phone;
  // Brings the phone to what the step shows; false when it did not get there in time.
  std::function<bool()> run;
};

int runTour(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  LiveBackend live;
  LivePhone parent(live, "parent", live.settings);
  LivePhone therapist(live, "therapist", live.settings);
  parent.signIn({{"username", "ana.pena"},
                 {"parentID", kParent},
                 {"therapistID", 0},
                 {"pids", {1001}},
                 {"langPreference", "english"}});
  therapist.signIn({{"username", "lucia"},
                    {"therapistID", kTherapist},
                    {"parentID", 0},
                    {"langPreference", "english"}});
  const bool reachable = therapist.registerForPushes(live);
  const std::string text = "See you Thursday! (" + LiveBackend::unique("tour") + ")";
  const auto pushArrived = [&] {
    for (const auto& alert : therapist.alerts) {
      if (alert == "ana.pena sent you a message") return true;
    }
    return false;
  };
  SignatureTour signing(live, parent);
  const auto signatureHeard = [&] {
    return live.waitUntil([&] {
      for (const auto& alert : therapist.platform.alerts().open()) {
        if (alert.message == "ana.pena's signature was sent from Tamsorn Text") return true;
      }
      return false;
    });
  };

  const std::vector<Step> steps = {
      {"parent-conversation",
       "Ana's conversation with Lucía: every kind label with its icon, a phone number, a signature "
       "image, a long text; the room kept for answer buttons.",
       &parent,
       [&] {
         parent.open(kTherapist, "therapist");
         return live.waitUntil([&] { return !parent.conversation().isLoading(); });
       }},
      {"parent-conversation-top", "The oldest messages of the 14 days, at the top.", &parent,
       [&] {
         parent.conversation().table()->scrollTo(0);
         return true;
       }},
      {"parent-texting", "Ana types: the text box stands in the field's place.", &parent,
       [&] {
         parent.conversation().table()->scrollTo(parent.conversation().table()->maxScrollOffset());
         auto& input = parent.conversation().inputPanel();
         const auto field = input.inputTextField().contentBounds();
         parent.platform.stage().touch(engine::TouchPhase::Began, field.x + 10, field.y + 5);
         parent.platform.stage().touch(engine::TouchPhase::Ended, field.x + 10, field.y + 5);
         live.waitUntil([&] { return input.inputTextBox().hasFocus(); });
         input.inputTextBox().typeText(text);
         return input.inputTextBox().hasFocus();
       }},
      {"parent-sent", "Ana releases the send button: her bubble shows at once, on the right.",
       &parent,
       [&] {
         parent.pressSend();
         return parent.find(text) != nullptr;
       }},
      {"therapist-conversation",
       "Lucía's phone got the push \"ana.pena sent you a message\" and opens the conversation: "
       "Ana's text on the left.",
       &therapist,
       [&] {
         if (!reachable || !live.waitUntil(pushArrived)) return false;
         therapist.open(kParent, "parent");
         return live.waitUntil([&] {
           return !therapist.conversation().isLoading() && therapist.find(text) != nullptr;
         });
       }},
      {"therapist-list", "Lucía goes back to her conversation list.", &therapist,
       [&] {
         therapist.platform.scenes().gotoScene("Messages", {engine::SceneEffect::None, 0});
         return live.waitUntil([&] { return !therapist.platform.activity().isOn(); });
       }},
      {"parent-signature",
       "Ana opens the signature screen: the Spring Break plan asks how therapy goes over the "
       "holiday, above the canvas; OK waits for a signature and an answer.",
       &parent, [&] { return signing.fetchCalendar() && signing.open("english", true); }},
      {"parent-signature-signed", "Ana signs with her finger and keeps her schedule: OK shows.",
       &parent, [&] { return signing.sign(); }},
      {"parent-signature-saving",
       "OK: the screen slides away to the list, the saving notice shows while the image is "
       "uploaded and the record written.",
       &parent, [&] { return signing.pressOk(); }},
      {"therapist-signature-push",
       "Lucía, the therapist of Ana's latest visit, gets the push \"ana.pena's signature was sent "
       "from Tamsorn Text\".",
       &therapist, signatureHeard},
      {"parent-signature-spanish", "The signature screen in Spanish.", &parent,
       [&] { return signing.open("spanish", true); }},
      {"parent-signature-bilingual", "The signature screen in both languages.", &parent,
       [&] { return signing.open("both", true); }},
      {"parent-signature-no-position",
       "No position within ten seconds: the location alert of iOS, in both languages, before "
       "the screen goes back to the list.",
       &parent, [&] { return signing.open("both", false) && signing.locationAlertShown(); }},
  };

  std::ofstream notes(dir / "tour.txt");
  int failures = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", i + 1);
    const std::string file = std::string(number) + "-" + step.name + ".png";
    const bool reached = step.run();
    step.phone->shoot(dir / file);
    notes << file << ": " << step.shows << (reached ? "" : " (NOT REACHED)") << "\n";
    std::printf("%s %s\n", reached ? "ok  " : "FAIL", file.c_str());
    failures += !reached;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qmv::testing

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qmv_tour DIR\n");
    return 2;
  }
  return qmv::testing::runTour(argv[1]);
}
