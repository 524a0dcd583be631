// ./qmv tour DIR: a parent's phone and a therapist's phone, side by side in one process against
// the local backend, walked through the app; each step leaves a numbered screenshot in DIR and a
// line in DIR/tour.txt saying what it shows. A later screen adds its steps to the list below.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/scene_names.h"
#include "engine/log.h"
#include "engine/table_view.h"
#include "support/e2e_phone.h"
#include "support/secret_scan.h"
#include "tour/answers_tour.h"
#include "tour/broadcasts_tour.h"
#include "tour/comforts_list_tour.h"
#include "tour/office_tour.h"
#include "tour/outbox_tour.h"
#include "tour/screens_tour.h"
#include "tour/settings_tour.h"
#include "tour/signature_tour.h"
#include "tour/text_boxes.h"
#include "unit/menu_screen_driver.h"

namespace qmv::testing {
namespace {

using scenes::ListEntry;

// These ids pick rows in the conversation lists. The parent's is looked up as
// ListEntry::Type::Parent on the therapist's phone; the other three are opened as
// ListEntry::Type::Therapist on the parent's phone, the office included.
constexpr long long kParent = 501;
constexpr long long kTherapist = 12;
constexpr long long kQuietTherapist = 14;  // Begoña Sánchez, who has not written to Ana
constexpr long long kOffice = 157;

// One stop of the tour. The run lambdas are called long after the list is built and hold
// references to the phones and tour helpers in runTour, so a Step must not outlive those locals.
struct Step {
  // Becomes part of the file names, as in "01-login.png" and "01-login.texts.json", so it has to
  // be usable in a path.
  std::string name;
  // The caption in tour.txt; " (NOT REACHED)" is added behind it when run returns false.
  std::string shows;
  // The phone that is photographed, not owned here. It need not be the one run acts on: in
  // "therapist-appointment-push" the parent's answer is given, but the therapist's phone is shown.
  E2EPhone* phone;
  // Brings the phone to what the step shows; false when it did not get there in time.
  std::function<bool()> run;
};

// Ana answers every kind of answer row in one language form ("both" for both): each screen before
// and after its answers; in English also the question and Lucía's phone hearing of the answer.
void appendAnswerSteps(std::vector<Step>& steps, LiveBackend& live, AnswersTour& answers,
                       E2EPhone& parent, E2EPhone& therapist, const std::string& lang) {
  using scenes::ConfirmQuestion;
  using scenes::SurveyAnswer;
  // A phrase for the captions. A language other than "both" or "spanish" reads as English, so a
  // fourth form would need its own case.
  const std::string in = lang == "both"      ? "in both languages"
                         : lang == "spanish" ? "in Spanish"
                                             : "in English";
  // The language in the prefix keeps the steps of the three calls apart, as in
  // "parent-answers-spanish-visits". The push step below has no such prefix, which works because
  // it is added for English alone.
  const std::string name = "parent-answers-" + lang;
  // This is the one step that opens the conversation in the given language; the steps after it
  // work on the rows it left on the screen, so it has to stay first.
  steps.push_back({name + "-reminders",
                   "Ana opens her conversation with the practice office " + in +
                       ": an appointment reminder, a Saturday one and one with three "
                       "appointments, each with Confirm and Decline: deep green, blue and red "
                       "labels on light buttons, each fitting its button.",
                   &parent, [&answers, lang] {
                     // lang is captured by value because the caller's loop variable is gone when
                     // the tour runs; answers is a reference to an object that runTour keeps
                     // alive.
                     return answers.open(lang) && answers.show(AnswersTour::kThree);
                   }});
  // In English the first confirmation is split in two steps, so that the open question gets a
  // picture of its own. The other languages press and answer within a single step.
  if (lang == "english") {
    // Compared as a whole with the alert's message, so the wording must match to the letter. The
    // push step copies it, since this local ends with the block.
    const std::string alert = "Appointment at Thursday 4:00 PM has been confirmed";
    steps.push_back({name + "-question", "She taps Confirm on the first reminder: the question.",
                     &parent, [&answers] {
                       // Presses the button and leaves the question open on purpose: the next step
                       // answers it with yes().
                       return answers.show(AnswersTour::kReminder) &&
                              answers.press(AnswersTour::kReminder,
                                            scenes::confirmButtonText(answers.language(), true));
                     }});
    steps.push_back(
        {"therapist-appointment-push",
         "Yes: the answer is recorded, and Lucía's phone gets the push \"" + alert + "\".",
         &therapist, [&live, &answers, &therapist, alert] {
           // The list shows a notification only while no alert of its own is open.
           for (const auto& open : therapist.platform().alerts().open()) {
             // Presses the first button of what is open before the answer is given, so that an
             // older alert cannot keep the new push off the screen.
             therapist.platform().alerts().press(open.id, 0);
           }
           // The answer has to come first, as it causes the push. Then there are two waits: the
           // phone has heard the notification, and an alert with that text is really open. Without
           // the second one the picture could be taken before the alert is drawn.
           return answers.yes(
                      scenes::confirmAlertText(answers.language(), ConfirmQuestion::Appointment)) &&
                  live.waitUntil([&] { return therapist.hasHeard(alert); }) && live.waitUntil([&] {
                    for (const auto& open : therapist.platform().alerts().open()) {
                      if (open.message == alert) return true;
                    }
                    return false;
                  });
         }});
  } else {
    steps.push_back(
        {name + "-reminder-confirmed", "She confirms the first reminder.", &parent, [&answers] {
           // confirm() covers both the press and the yes that English spreads over two steps;
           // show() then brings the answered row into view for the picture.
           return answers.confirm(AnswersTour::kReminder, ConfirmQuestion::Appointment, true) &&
                  answers.show(AnswersTour::kReminder);
         }});
  }
  steps.push_back(
      {name + "-reminders-answered",
       "The first reminder confirmed (green); the Saturday one declined (red: Lucía gets the "
       "office's notice, but no push); of the three, the second declined and the first "
       "confirmed, the third still open.",
       &parent, [&answers] {
         // Appointments within a row are counted from 0: decline(kThree, 1) answers the second and
         // the 0 in confirm() the first, which leaves index 2 open, as the caption says. The &&
         // chain stops at the first answer that fails, so the rows after it stay unanswered and
         // the step counts as not reached.
         return answers.decline(AnswersTour::kSaturday) &&
                answers.decline(AnswersTour::kThree, 1) &&
                answers.confirm(AnswersTour::kThree, ConfirmQuestion::OneOfSeveral, true, 0) &&
                answers.show(AnswersTour::kThree);
       }});
  steps.push_back({name + "-visits",
                   "Further down: two visit confirmations and one that can only be declined.",
                   &parent, [&answers] { return answers.show(AnswersTour::kDeclineOnly); }});
  steps.push_back(
      {name + "-visits-answered",
       "The first visit confirmed (blue), the second declined (red; its twin in Lucía's "
       "conversation takes the same answer), the last one declined.",
       &parent, [&answers] {
         // Ends on the same row as the step before, so the pictures before and after the answers
         // show the same part of the conversation.
         return answers.confirm(AnswersTour::kVisit1, ConfirmQuestion::Visit, false) &&
                answers.decline(AnswersTour::kVisit2) &&
                answers.decline(AnswersTour::kDeclineOnly) &&
                answers.show(AnswersTour::kDeclineOnly);
       }});
  steps.push_back({name + "-surveys",
                   "At the end: two survey questions, YES, NO and N/A; the newest row stands clear "
                   "of the text field.",
                   &parent, [&answers] { return answers.show(AnswersTour::kSurveyOutcome); }});
  steps.push_back({name + "-surveys-answered",
                   "YES to the first, N/A to the second: both answered.", &parent, [&answers] {
                     // Answers both questions before the picture and ends on the row that the
                     // previous step showed, again to give a matching pair.
                     return answers.survey(AnswersTour::kSurveyCare, SurveyAnswer::Yes) &&
                            answers.survey(AnswersTour::kSurveyOutcome,
                                           SurveyAnswer::NotApplicable) &&
                            answers.show(AnswersTour::kSurveyOutcome);
                   }});
}

// After the whole tour: no password, key or session token in any log the app or the devserver
// wrote, nor in the phones' folders outside their keychains. Names each file and the kind of
// secret, never the secret.
bool noSecretsLeft(LiveBackend& live, const std::filesystem::path& appLog) {
  // Reads files on disk, so it has to run while live still exists and its temporary folder has not
  // been cleared. The app log may still be open for writing: the sink flushes after each line.
  std::vector<std::filesystem::path> places = devserverLogFolders();
  places.push_back(live.tmp.path());  // the phones' data folders
  places.push_back(appLog);
  // The values to search for are taken from the running backend, so the check covers what this
  // tour really used and not a fixed list.
  const auto findings = findSecrets(demoPracticeSecrets(live), places);
  for (const auto& finding : findings) {
    std::printf("     %s holds a %s\n", finding.file.c_str(), finding.kind.c_str());
  }
  return findings.empty();
}

// Sets up the backend and the phones, builds the whole list of steps, and only then runs them in
// order. A step that fails does not end the tour. The result is the exit code: 0 when each step
// was reached and no secret was found, otherwise 1.
int runTour(const std::filesystem::path& dir) {
  // Has to come before the log is opened, since an ofstream does not create missing folders. A
  // folder that exists already is no error.
  std::filesystem::create_directories(dir);
  // The phones' log, as the app writes it (scrubbed), kept for the secret check at the end.
  const std::filesystem::path appLog = dir / "app.log";
  // Opening the file empties it, so the secret check at the end judges the lines of this run and
  // not those of an earlier tour in the same folder.
  std::ofstream appLogFile(appLog);
  // The sink keeps a reference to the local stream, which is why it is taken out again before
  // runTour returns.
  engine::log::setSink([&appLogFile](engine::log::Level, const std::string& line) {
    appLogFile << line << std::endl;
    std::fprintf(stderr, "[qmv] %s\n", line.c_str());
  });
  // Declared before the phones and tour helpers that are given it. Locals are destroyed in reverse
  // order, so the backend outlasts them.
  LiveBackend live;
  E2EPhone parent(live, "parent");
  E2EPhone therapist(live, "therapist");
  // Of the three phones made here this one alone is asked for as Android; the other two leave the
  // device to the constructor.
  E2EPhone office(live, "office", "android");
  OfficeTour officeTour(
      live, office,
      "The office is closed on Monday for Memorial Day. (" + LiveBackend::unique("tour") + ")");
  // The same string is typed by the parent and searched for on both phones with find(text). The
  // unique part keeps it from being mistaken for another message.
  const std::string text = "See you Thursday! (" + LiveBackend::unique("tour") + ")";
  // Waits for the busy indicator to go off. It would cover the picture, and it takes the touches
  // meant for the screen below. The wait is over at once if the indicator is already off, so it
  // belongs after the action that starts the work.
  const auto settled = [&](E2EPhone& phone) {
    return live.waitUntil([&] { return !phone.platform().activity().isOn(); });
  };
  // Most of these helpers drive the same parent phone, so what one leaves on the screen is where
  // the next begins. The outbox helper gets no phone from here and brings its own, as phone()
  // shows.
  SignatureTour signing(live, parent);
  AnswersTour answers(live, parent);
  BroadcastsTour broadcasts(live, parent);
  ScreensTour screens(live, parent);
  OutboxTour outbox(live);
  SettingsTour settings(live, parent, therapist);
  // Used by two settings steps: the first has it arrive as a banner, the second looks for it in
  // the conversation that the banner opens.
  const std::string arriving = "Sofía did great today! (" + LiveBackend::unique("tour") + ")";
  ComfortsListTour comforts(live, parent);
  // Looks for an alert that is open now, not merely one that was heard, because the step's picture
  // has to show it.
  const auto signatureHeard = [&] {
    return live.waitUntil([&] {
      for (const auto& alert : therapist.platform().alerts().open()) {
        if (alert.message == "ana.pena's signature was sent from Tamsorn Text") return true;
      }
      return false;
    });
  };

  // The order is part of the test, as a step starts from the state its predecessors left.
  // "parent-sent" sends what "parent-texting" typed, for example, and "therapist-push" waits for
  // that message. Before moving or inserting a step, check which screen and which alerts the steps
  // around it expect.
  std::vector<Step> steps = {
      {"login", "The login screen of a new phone, once English is chosen: empty fields.", &parent,
       [&] { return parent.start(); }},
      {"login-filled", "Ana types her user name and password; Log In is enabled.", &parent,
       [&] {
         // Fills the fields for the picture without logging in. The next step's signIn is given
         // the same credentials and does the real sign-in.
         scenes::testing::MenuScreenDriver(parent.platform().stage()).fill("ana.pena", "demo1234");
         return true;
       }},
      {"parent-promotion",
       "Log In: on the first run the Drovik panel slides up over Ana's new list, with its picture, "
       "its paragraph and the store button (the welcome of the first sign-in closed).",
       &parent,
       [&] {
         // The welcome alert is closed first and the list left to settle; the last call then waits
         // for the panel, which stays up for the picture and is closed by the next step.
         return parent.signIn("ana.pena", "demo1234") && parent.closeAlert("Welcome!") &&
                settled(parent) && OfficeTour::promotionUp(live, parent);
       }},
      {"parent-list",
       "Ana closes the panel: her conversation list, her child's therapists, the offices and the "
       "signature row; the apps button in the corner.",
       &parent, [&] { return parent.closePromotion() && settled(parent); }},
      {"parent-list-to-answer",
       "On Lucía's row the green badge counts only the new messages; the reminders, visit "
       "confirmations and surveys that wait for Ana's answer have their own orange mark (\"8 to "
       "answer\"). The app's icon counts both, as the welcome told.",
       &parent, [&] { return comforts.answersMarked(); }},
      {"therapist-list", "Lucía signs in on her phone: her list of parents.", &therapist,
       [&] {
         // The panel has had its picture on the parent's phone, so here it is closed within the
         // same step.
         return therapist.start() && therapist.signIn("lucia", "demo1234") && settled(therapist) &&
                therapist.closePromotion();
       }},
      {"parent-conversation",
       "Ana taps Lucía's row: their conversation of the last 14 days opens at the oldest message "
       "still waiting for her answer, under its day's separator.",
       &parent, [&] { return parent.openConversation(ListEntry::Type::Therapist, kTherapist); }},
      {"parent-conversation-top",
       "The oldest messages of the 14 days, at the top, each day under a separator naming it.",
       &parent,
       [&] {
         parent.conversation().table()->scrollTo(0);
         return true;
       }},
      {"parent-texting", "Ana taps the field and types: the text box stands in the field's place.",
       &parent,
       [&] {
         // The step before left the table at its top; this goes back to the newest messages before
         // typing.
         auto& table = *parent.conversation().table();
         table.scrollTo(table.maxScrollOffset());
         return parent.typeMessage(text);
       }},
      {"parent-sent", "Ana releases the send button: her bubble shows at once, on the right.",
       &parent,
       [&] {
         // find() is called once, without waiting: the bubble must be there as soon as the button
         // is released, before any reply. Only the scrolling gets time, and it counts as done
         // within 1 of the end, so with a maximum of 840 an offset of 839 is enough.
         parent.pressSend();
         auto& table = *parent.conversation().table();
         return parent.find(text) != nullptr &&
                live.waitUntil([&] { return table.scrollOffset() >= table.maxScrollOffset() - 1; });
       }},
      {"therapist-push",
       "Lucía's phone gets the push \"ana.pena sent you a message\": the New Message alert over "
       "her list, and the badge on Ana's row.",
       &therapist,
       [&] {
         // The push, the badge and the alert may come at different moments, so they are polled
         // together and must all hold in the same pass. row is tested before it is dereferenced,
         // as the list may not have that row yet.
         return live.waitUntil([&] {
           const auto row = therapist.rowOf(ListEntry::Type::Parent, kParent);
           return therapist.hasHeard("ana.pena sent you a message") && row &&
                  therapist.badgeShown(*row) && !therapist.platform().alerts().open().empty();
         });
       }},
      {"therapist-conversation",
       "Lucía closes the alert and taps Ana's row: Ana's text on the left.", &therapist,
       [&] {
         return therapist.closeAlert("New Message") &&
                therapist.openConversation(ListEntry::Type::Parent, kParent) &&
                live.waitUntil([&] { return therapist.find(text) != nullptr; });
       }},
      {"therapist-list-again", "Lucía goes back to her list.", &therapist,
       [&] { return therapist.backToList() && settled(therapist); }},
      {"parent-read",
       "Ana opens her conversation with Lucía again: the top bar names Lucía and Sofía, and the "
       "line under Ana's newest bubble says Read, as Lucía's phone marked it.",
       &parent,
       [&] {
         // Depends on "therapist-conversation", where the therapist opened the message. The parent
         // leaves and enters again so that the conversation is opened afresh with the new status.
         return parent.backToList() &&
                parent.openConversation(ListEntry::Type::Therapist, kTherapist) &&
                screens.lineSays("Read");
       }},
      {"parent-four-lines",
       "Ana types four lines with emoji: the box grows with each line, the caret after the last.",
       &parent, [&] { return parent.typeMessage(ScreensTour::kFourLines); }},
      {"parent-four-lines-sent", "She sends them: Delivered under the new bubble.", &parent,
       [&] { return screens.sendAndWait("Delivered"); }},
      {"parent-long-link",
       "A pasted link of 270 characters wraps inside its bubble, broken where it must be, and can "
       "be tapped; the emoji are in colour.",
       &parent,
       [&] {
         // This is the third text the parent sends, after the first message and the four lines.
         // The next step waits for exactly 3 pushes on the therapist's phone, so one more message
         // sent before it means raising that number.
         return parent.typeMessage(ScreensTour::kLongLink) && screens.sendAndWait("Delivered");
       }},
      {"parent-empty-conversation",
       "Ana opens her conversation with Begoña Sánchez, who has not written in 14 days: it says "
       "so.",
       &parent,
       [&] {
         // Lucía's phone heard the three texts; the tour closes its alerts.
         return screens.quiet(therapist, "ana.pena sent you a message", 3) && parent.backToList() &&
                parent.openConversation(ListEntry::Type::Therapist, kQuietTherapist) &&
                screens.emptyNoteShown();
       }},
      {"parent-signature",
       "Ana goes back to her list and taps the signature row: the Spring Break plan asks how "
       "therapy goes over the holiday, above the canvas; OK waits for a signature and an answer.",
       &parent,
       [&] {
         // The calendar has to be fetched before the screen opens, since the holiday question
         // depends on it. The second argument is true wherever signing should be possible; the
         // step without a position passes false.
         return parent.backToList() && signing.calendarFetched() && signing.open("english", true);
       }},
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
      {"parent-signature-received",
       "On Ana's phone the saving notice gives way to \"Signature received\": today's visit is "
       "signed.",
       &parent, [&] { return signing.receivedShown(); }},
      {"parent-signature-row-signed",
       "OK: the signature row of her list now reads \"Therapy Today / Signed ✓\".", &parent,
       [&] { return signing.rowShowsSigned(); }},
      {"parent-signature-sign-again",
       "She taps the signature row again: today's visit is signed already, so the list asks "
       "whether to sign again (NO, YES).",
       &parent, [&] { return comforts.askSignAgain(); }},
      {"parent-signature-kept", "NO: the list stays as it was; nothing is signed twice.", &parent,
       [&] { return comforts.keepSigned(); }},
      {"parent-signature-spanish", "The signature screen in Spanish.", &parent,
       [&] { return signing.open("spanish", true); }},
      {"parent-signature-bilingual", "The signature screen in both languages.", &parent,
       [&] { return signing.open("both", true); }},
      {"parent-signature-back",
       "Before signing, \"< Back/Atrás\" takes Ana back to her list; nothing is sent.", &parent,
       [&] { return screens.leaveSignature() && settled(parent); }},
      {"parent-signature-no-position",
       "No position within ten seconds: the location alert of iOS, in both languages, before "
       "the screen goes back to the list.",
       &parent, [&] { return signing.open("both", false) && signing.locationAlertShown(); }},
      {"begona-list",
       "Begoña, a mother of three, signs in on her own phone: under each therapist's name her "
       "list says which of her children the conversation is about.",
       &comforts.begona(), [&] { return comforts.begonaList(); }},
      {"office-promotion-spanish",
       "The office desk signs in on an Android phone in Spanish: the Drovik panel in Spanish.",
       &office, [&] { return officeTour.signIn(); }},
      {"office-toolbar",
       "It closes the panel: the office account's toolbar with Group above its list.", &office,
       [&] { return office.closePromotion(); }},
      {"office-group-panel",
       "Group: the panel slides up with the message box and Send; the toolbar tells how many "
       "parents of current patients it found.",
       &office, [&] { return officeTour.openGroup(); }},
      {"office-group-blank",
       "With the box blank, Send is grey and does nothing: no question, nothing sent.", &office,
       [&] { return officeTour.sendBlank(); }},
      {"office-group-typed", "The office types the group message: Send turns black.", &office,
       [&] { return officeTour.type(); }},
      {"office-group-question",
       "Send: first the question, in the office's language form (Spanish here): how many parents "
       "the message goes to, with Cancelar and Enviar.",
       &office, [&] { return officeTour.ask(); }},
      {"office-group-sending",
       "Enviar: the panel slides away and the toolbar counts the parents as the batches of five "
       "go out.",
       &office, [&] { return officeTour.sendAndWatch(); }},
      {"office-group-result", "The result: every parent reached.", &office,
       [&] { return officeTour.result(); }},
      {"parent-group-message",
       "Ana opens her conversation with the Front Office Desk: the group message on the left.",
       &parent,
       [&] {
         // Closes the alert that "parent-signature-no-position" left open many steps earlier. The
         // steps in between ran on other phones, so it has been waiting on the parent's screen
         // until now.
         return parent.closeAlert("Location Services") &&
                parent.openConversation(ListEntry::Type::Therapist, kOffice) &&
                live.waitUntil([&] { return parent.find(officeTour.text()) != nullptr; });
       }},
  };
  for (const std::string lang : {"english", "spanish", "both"}) {
    // Adds 8 steps for English and 7 for each of the other two forms, 22 in all.
    appendAnswerSteps(steps, live, answers, parent, therapist, lang);
  }
  for (const std::string lang : {"english", "spanish", "both"}) {
    // lang is copied into the lambda because the loop variable ends with each pass, long before
    // the step runs.
    steps.push_back({"parent-broadcasts-" + lang,
                     "Ana leaves the app and comes back (in " + lang +
                         "): the next screen brings up the practice's news, its picture and the "
                         "visit confirmations still to answer, in a larger font and no input.",
                     &parent, [&broadcasts, lang] { return broadcasts.showIn(lang); }});
  }
  // Runs on a phone of its own, so that cutting off the backend does not disturb the parent phone
  // used by the steps around it. The next step needs the two texts left waiting here.
  steps.push_back({"parent-outbox-waiting",
                   "On a second phone of Ana's the backend cannot be reached: the two texts she "
                   "writes wait on the phone, each saying \"Waiting to send\", in the order "
                   "written.",
                   &outbox.phone(), [&outbox] { return outbox.writeWhileUnreachable(); }});
  steps.push_back({"parent-outbox-sent",
                   "The backend answers again: on her return to the app the texts go by "
                   "themselves, once each and in order; Delivered under the newest.",
                   &outbox.phone(), [&outbox] { return outbox.backAgain(); }});

  // Written down here but added to the list after the language steps below, so these run last
  // although they stand earlier in the source.
  const std::vector<Step> settingsSteps = {
      {"parent-banner",
       "Ana reads her conversation with Begoña Sánchez when Lucía writes to her: a banner slides "
       "in at the top with Lucía's name as the list writes it and the first line of the text.",
       &parent, [&] { return settings.bannerInAnotherConversation(kQuietTherapist, arriving); }},
      {"parent-banner-opened",
       "Ana taps the banner: her conversation with Lucía, the new text at its end.", &parent,
       [&] { return settings.openBanner(arriving); }},
      {"parent-settings",
       "Back on her list, Ana taps Settings in its top bar: the language in three forms (both "
       "checked), the text size in its steps (100 % checked, each row at its own size), the "
       "version, and Sign out.",
       &parent, [&] { return settings.openSettings(); }},
      {"parent-settings-spanish",
       "She taps Español: the screen speaks Spanish, and her children's records say so.", &parent,
       [&] { return settings.choose("Español"); }},
      {"parent-settings-english", "English again: the screen in English.", &parent,
       [&] { return settings.choose("English"); }},
      {"parent-settings-text-200",
       "She taps 200 % under Text size: every screen is built anew with its texts twice as large; "
       "the settings come back with the 200 % row checked where she tapped it, the top bar's "
       "title on a line of its own, the rest of the rows a scroll away.",
       &parent, [&] { return settings.chooseTextSize(200); }},
      {"parent-settings-text-100",
       "She scrolls up to 100 % and taps it: the texts at their plain size again, the row checked "
       "and in view.",
       &parent, [&] { return settings.chooseTextSize(100); }},
      {"parent-signed-out",
       "Sign out, and YES to its question: the login screen of a phone that knows nobody, the "
       "fields empty, asking for the language as a new phone does.",
       &parent, [&] { return settings.signOut("Sign out", "YES"); }},
  };

  // The list and Lucía's conversation, with the delivery line, in the other two forms: every text
  // of the tour is then measured for its contrast in each form.
  for (const std::string lang : {"spanish", "both"}) {
    const std::string in = lang == "both" ? "in both languages" : "in Spanish";
    steps.push_back({"parent-list-" + lang,
                     "Ana's list " + in + ": the signature row and the apps button in that form.",
                     &parent, [&live, &parent, lang] {
                       // auto makes a copy, so the language changes nothing until the profile is
                       // saved.
                       auto profile = parent.profile();
                       // The loop ends with "both", and that is the form "parent-settings" later
                       // expects to find checked. Changing the order of the languages would break
                       // that step's caption.
                       profile["langPreference"] = lang;
                       parent.app().profiles().saveGameData(profile);
                       auto& scenes = parent.platform().scenes();
                       // Saving does not redraw the texts already on the screen, so the list is
                       // entered anew. This also leaves the conversation that the previous pass
                       // had open, without a call to backToList.
                       scenes.gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 0});
                       // The end of the scene change is not enough, as the list may still be
                       // loading; the picture waits for both.
                       return live.waitUntil([&] {
                         return !scenes.changing() && !parent.platform().activity().isOn();
                       });
                     }});
    steps.push_back({"parent-conversation-" + lang,
                     "Her conversation with Lucía " + in +
                         ": Back and the delivery line under her newest bubble in that form.",
                     &parent, [&parent, &settled] {
                       // Starts from the list the step before has just drawn, so the two must stay
                       // a pair.
                       return parent.openConversation(ListEntry::Type::Therapist, kTherapist) &&
                              settled(parent);
                     }});
  }

  // Signing out ends Ana's session: the tour's last steps.
  steps.insert(steps.end(), settingsSteps.begin(), settingsSteps.end());

  std::ofstream notes(dir / "tour.txt");
  int failures = 0;
  // Runs on after a failure, so one tour reports as much as it can. Since steps build on each
  // other, one failure can bring down those after it: look at the first FAIL before the rest.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    char number[24];
    // Counts from 1 and pads to two digits, so the files sort in running order up to 99. From 100
    // on the order breaks, since "100-" sorts before "11-".
    std::snprintf(number, sizeof number, "%02zu", i + 1);
    const std::string file = std::string(number) + "-" + step.name + ".png";
    const bool reached = step.run();
    // Taken even when the step was not reached: the picture then shows where the phone got stuck.
    step.phone->shoot(dir / file);
    // Written straight after the picture, before another step can change the stage, so the text
    // boxes and the image with the same number describe the same screen.
    TextBoxes(step.phone->platform().stage())
        .write(dir / (std::string(number) + "-" + step.name + ".texts.json"));
    notes << file << ": " << step.shows << (reached ? "" : " (NOT REACHED)") << "\n";
    std::printf("%s %s\n", reached ? "ok  " : "FAIL", file.c_str());
    // The bool counts as 1 for a step not reached and as 0 otherwise.
    failures += !reached;
  }
  // Comes after the last step, so that the search covers what the whole tour has logged and
  // stored.
  const bool clean = noSecretsLeft(live, appLog);
  notes << "no secret in the clear in the logs and the phones' folders"
        << (clean ? "" : " (NOT SO)") << "\n";
  std::printf("%s no-secrets-in-logs\n", clean ? "ok  " : "FAIL");
  // A secret found fails the tour even when each step was reached.
  failures += !clean;
  // Drops the sink's reference to appLogFile before the stream is destroyed. Lines logged while
  // the phones are torn down no longer go to it.
  engine::log::setSink({});
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qmv::testing

// Exits with 2 when the folder argument is missing or there are too many, which a script can tell
// from the 1 of a failed tour.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qmv_tour DIR\n");
    return 2;
  }
  return qmv::testing::runTour(argv[1]);
}
