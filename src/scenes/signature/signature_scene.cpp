#include "scenes/signature/signature_scene.h"

#include <algorithm>
#include <array>

#include "app/app.h"
#include "app/scene_names.h"
#include "app/scene_params.h"
#include "app/scroll_note.h"
#include "backend/message_record.h"
#include "backend/records/signature.h"
#include "calendar/holiday_plan.h"
#include "core/language.h"
#include "core/profile_view.h"
#include "core/record_fields.h"
#include "engine/events.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/text.h"
#include "scenes/signature/location_alert.h"
#include "scenes/signature/signature_records.h"
#include "scenes/signature/signature_upload.h"

namespace qmv::scenes {

namespace {

using nlohmann::json;

constexpr double kCanvasShare = 0.8625;
constexpr double kCanvasAspect = 26.0 / 45.0;
constexpr double kMargin = 12;
constexpr double kLabelFontSize = 18;
constexpr double kButtonFontSize = 20;
constexpr double kBackRowHeight = 30;
constexpr double kBackFontSize = 17;
constexpr engine::Color kBackInk = engine::colors::systemBlue;
constexpr std::int64_t kSlideMs = 500;
constexpr engine::Color kBackdrop{0.93, 0.94, 0.96, 1};
constexpr engine::Color kButtonText = engine::colors::white;

// The therapist's push names who signed. A parent signed in from the practice's parent list has
// no display name, and a push reading "'s signature was sent" would name nobody.
std::string signerName(const core::ProfileView& user) {
  return user.name.empty() ? user.username : user.name;
}

}  // namespace

SignatureScene::SignatureScene(app::App& app)
    : app_(app),
      position_(app.platform().location(), app.platform().loop()),
      systemEvents_(app.lifecycle().onSystem([this](engine::SystemEvent event) {
        if (event == engine::SystemEvent::Suspend) appSuspended_ = true;
        if (event == engine::SystemEvent::Resume) appSuspended_ = false;
      })) {}

SignatureScene::~SignatureScene() = default;

void SignatureScene::create(engine::Group& view, const std::any& /*params*/) {
  engine::Stage& stage = app_.platform().stage();
  const engine::DeviceProfile& device = stage.profile();
  const double width = stage.contentWidth();
  const double height = stage.contentHeight();
  const core::Language lang = app_.profiles().view().language;

  engine::Rect* backdrop = view.newRect(0, 0, width, height);
  backdrop->setAnchor(0, 0);
  backdrop->setFillColor(kBackdrop);

  const double scale = stage.textScale();
  const double canvasWidth = width * kCanvasShare;
  const double canvasHeight = canvasWidth * kCanvasAspect;
  engine::TextOptions okLabel;
  okLabel.text = "OK";
  okLabel.style = {kButtonFontSize * scale, true, engine::TextAlign::Center};
  okLabel.color = kButtonText;
  // A quarter of the canvas, or higher when its letters need it.
  const double okHeight = stage.graphics().measureText(okLabel.text, okLabel.style, 0).height;
  const double buttonHeight = std::max(canvasHeight / 4, okHeight + kMargin);
  const double backRowHeight = kBackRowHeight * scale;
  const double buttonY = height - device.safeBottom - kMargin - buttonHeight / 2;
  const double canvasY = buttonY - buttonHeight / 2 - kMargin - canvasHeight / 2;

  drawing::DrawingOptions pen;
  pen.color = engine::colors::black;
  pen.width = canvasWidth;
  pen.height = canvasHeight;
  canvas_ = std::make_unique<drawing::DrawingCanvas>(view, pen, *this);
  canvas_->group().setPosition(width / 2, canvasY);

  engine::TextOptions label;
  label.text = lang == core::Language::English ? "***Sign Below***" : "***Firme Abajo***";
  label.width = width - 2 * kMargin;
  label.style = {kLabelFontSize * scale, true, engine::TextAlign::Center};
  engine::Text* signBelow = view.newText(label);
  const double labelY = canvasY - canvasHeight / 2 - kMargin - signBelow->height() / 2;
  signBelow->setPosition(width / 2, labelY);

  saveGroup_ = view.newGroup();
  engine::ImageButtonOptions ok;
  ok.defaultFile = "solid_button.png";
  ok.width = canvasWidth;
  ok.height = buttonHeight;
  ok.onRelease = [this] { saveButtonPressed(); };
  saveButton_ = saveGroup_->newImageButton(ok);
  saveButton_->setPosition(width / 2, buttonY);
  saveGroup_->newText(okLabel)->setPosition(width / 2, buttonY);
  saveGroup_->setVisible(false);

  engine::TextOptions back;
  back.text = "< " + core::localized(lang, "Back", "Atrás", core::Joiner::Label);
  back.style.fontSize = kBackFontSize * scale;
  back.color = kBackInk;
  backButton_ = view.newText(back);
  backButton_->setAnchor(0, 0.5);
  backButton_->setPosition(kMargin, device.safeTop + backRowHeight / 2);
  backButton_->setTapListener([this](const engine::TapEvent&) {
    goBack();
    return true;
  });

  peChoice_ = -1;
  const double listTop = device.safeTop + backRowHeight + kMargin / 2;
  const double listBottom = labelY - signBelow->height() / 2 - kMargin / 2;
  buildQuestions(view, {0, listTop, width, listBottom - listTop}, lang);
}

// The plan is worked out once for the life of the screen: a refresh of the calendar later in the
// run changes it only in the next run.
void SignatureScene::buildQuestions(engine::Group& view, engine::Bounds area, core::Language lang) {
  const auto plan =
      calendar::holidayPlan(app_.profiles().loadGameData(), app_.platform().loop().now());
  if (!plan) return;
  std::array<std::string, signature::PlanQuestions::kRows> texts{
      plan->title, plan->scheduleLine,
      core::localized(lang, "I have preemptive visits scheduled.",
                      "Tengo visitas preventivas programadas.", core::Joiner::Message),
      core::localized(lang, "I don't know.", "No sé.", core::Joiner::Message)};
  questions_ = std::make_unique<signature::PlanQuestions>(view, app_.platform().transitions(), area,
                                                          std::move(texts),
                                                          [this](int tag, bool anyChecked) {
                                                            // Unchecking the only checked box still
                                                            // names it as the choice, but asks
                                                            // again.
                                                            peChoice_ = tag;
                                                            allOn_ = anyChecked;
                                                            setSaveButton();
                                                          });
  if (questions_->list().maxScrollOffset() > 0) {
    questions_->list().view().accessible().description = app::scrollNote(lang);
  }
}

void SignatureScene::show(engine::ScenePhase phase, engine::Group& /*view*/,
                          const std::any& params) {
  if (phase == engine::ScenePhase::Will) {
    // Opened without its parameters, the signing is of an ordinary visit.
    const auto* opened = std::any_cast<app::SignatureParams>(&params);
    const app::SignatureParams visit = opened ? *opened : app::SignatureParams{};
    telepractice_ = visit.telepractice;
    missedVisit_ = visit.missedVisit;
    peVisit_ = visit.peVisit;
    if (questions_) {
      questions_->setVisible(true);
    } else {
      allOn_ = true;
      setSaveButton();
    }
    position_.beginEntry();
    if (questions_) questions_->render();
    waitingForPosition_ = true;
    app_.platform().activity().setOn(true);
    return;
  }

  haveDrawn_ = false;
  allOn_ = false;
  position_.checkLocAndAlertFail([this] { positionFound(); }, [this] { positionGaveUp(); });
  json profile = app_.profiles().loadGameData();
  const auto lastCheck = profile.find("lastPIDCheck");
  if (lastCheck == profile.end() || !lastCheck->is_object() || !lastCheck->contains("day")) {
    // The next sign-in then reads the patient list again.
    profile["lastPIDCheck"] = {{"day", -1}};
    app_.profiles().saveGameData(profile);
  }
  writeSigLogs(std::nullopt);
  peChoice_ = -1;
  setSaveButton();
}

void SignatureScene::hide(engine::ScenePhase phase, engine::Group& /*view*/) {
  if (phase != engine::ScenePhase::Will) return;
  // Left another way than through OK or the location failure (a push can switch screens): the
  // wait belongs to this entry, and the busy indicator must not outlive it.
  position_.endEntry();
  if (waitingForPosition_) app_.platform().activity().setOn(false);
  waitingForPosition_ = false;
}

// The boxes and the ink let go of their display objects while the view that holds them is still
// there.
void SignatureScene::destroy(engine::Group& /*view*/) {
  position_.endEntry();
  questions_.reset();
  canvas_.reset();
}

void SignatureScene::drawingBegan() { haveDrawn_ = true; }

void SignatureScene::setSaveButton() {
  if (!questions_ || !questions_->isVisible()) allOn_ = true;
  saveGroup_->setVisible(allOn_ && haveDrawn_);
  // A reader cannot see the ink: the box says whether it holds a signature.
  const core::Language lang = app_.profiles().view().language;
  engine::AccessibleTraits& box = canvas_->group().accessible();
  box.role = engine::AccessibleRole::Image;
  box.name = haveDrawn_ ? core::localized(lang, "Signature box, signed", "Cuadro de firma, firmado",
                                          core::Joiner::Label)
                        : core::localized(lang, "Signature box, empty", "Cuadro de firma, vacío",
                                          core::Joiner::Label);
}

bool SignatureScene::saveButtonShown() const { return saveGroup_->isVisible(); }

json SignatureScene::returnLoc() const {
  const signature::Position& at = position_.returnLoc();
  json location = json::object();
  if (at.latitude) location["latitude"] = *at.latitude;
  if (at.longitude) location["longitude"] = *at.longitude;
  return location;
}

void SignatureScene::saveButtonPressed() {
  if (!saveButtonShown()) return;
  saveAsImage(kImageName);
  // A second press during the slide away would send an empty signature.
  haveDrawn_ = false;
  setSaveButton();
  app_.platform().scenes().gotoScene(app::scene::kMessages,
                                     {engine::SceneEffect::SlideDown, kSlideMs});
}

// Leaving before signing sends nothing: the ink goes, and the next entry starts afresh as every
// entry does.
void SignatureScene::goBack() {
  canvas_->cleanDraw();
  haveDrawn_ = false;
  setSaveButton();
  app_.platform().scenes().gotoScene(app::scene::kMessages,
                                     {engine::SceneEffect::SlideDown, kSlideMs});
}

void SignatureScene::saveAsImage(const std::string& imageName) {
  // The ink goes with the picture, which is drawn and written away from the loop: a whole
  // signature takes long enough to freeze the screen.
  engine::PngJob picture = canvas_->takeStrokesAsPng();

  const core::ProfileView user = app_.profiles().view();
  signature::SigningFacts facts;
  facts.parentId = user.parentID;
  facts.visitor = user.visitor;
  facts.deviceId = app_.device().deviceId;
  facts.dateTime = backend::message::dateTimeText(app_.platform().loop().now());
  facts.currentUpdate = app_.currentUpdate;
  facts.telepractice = telepractice_;
  facts.missedVisit = missedVisit_;
  facts.peVisit = peVisit_;
  facts.peChoice = peChoice_;
  // The signing goes on while the screen is back on the list; it is kept until its last answer,
  // and the next signing clears away the ones that have ended.
  std::erase_if(uploads_, [](const auto& upload) { return !upload->running(); });
  auto upload = std::make_unique<signature::SignatureUpload>(
      signature::UploadServices{app_.platform().loop(), app_.rest(), app_.saveNotice(),
                                app_.platform().worker(), [this] { return position_.returnLoc(); }},
      facts, signature::Signer{user.pids, signerName(user)});
  upload->start(std::move(picture), app_.device().documentsDir / imageName);
  uploads_.push_back(std::move(upload));
}

void SignatureScene::positionFound() {
  waitingForPosition_ = false;
  app_.platform().activity().setOn(false);
}

void SignatureScene::positionGaveUp() {
  engine::Platform& platform = app_.platform();
  const signature::LocationAlert alert = signature::locationAlert(
      platform.profile().platform, app_.profiles().view().language, position_.errorMessage());
  platform.alerts().show(
      alert.title, alert.message, alert.buttons,
      [&platform, url = alert.firstButtonUrl](const engine::AlertResult& result) {
        if (url && !result.dismissed && result.index == 0) {
          platform.system().openUrl(*url);
        }
      });
  waitingForPosition_ = false;
  platform.activity().setOn(false);
  writeSigLogs(position_.allLocs());
  platform.scenes().gotoScene(app::scene::kMessages, {engine::SceneEffect::SlideDown, kSlideMs});
}

void SignatureScene::writeSigLogs(const std::optional<json>& readings) {
  const core::ProfileView user = app_.profiles().view();
  const std::int64_t now = app_.platform().loop().now();
  for (const long long pid : user.pids) {
    backend::signature::createLog(
        app_.rest(),
        signature::signatureLogRecord(user.parentID, pid, now, app_.currentUpdate, readings));
  }
}

}  // namespace qmv::scenes
