#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "drawing/drawing_canvas.h"
#include "engine/scenes.h"
#include "engine/subscription.h"
#include "scenes/signature/plan_questions.h"
#include "scenes/signature/position_check.h"

namespace qmv::app {
class App;
}
namespace qmv::engine {
class Group;
class ImageButton;
class Text;
}  // namespace qmv::engine
namespace qmv::scenes::signature {
class SignatureUpload;
}

namespace qmv::scenes {

// The signature screen `signature`, where a parent signs for today's visit. It waits for the
// phone's position, asks the holiday question when a plan is due, and hands the drawing to the
// upload on OK. It receives `telepractice`, `missedVisit` and `peVisit` and writes them into the
// signature's records.
class SignatureScene : public engine::Scene, public drawing::DrawingHost {
 public:
  static constexpr const char* kImageName = "saveBtn.png";

  explicit SignatureScene(app::App& app);
  ~SignatureScene() override;

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;
  void hide(engine::ScenePhase phase, engine::Group& view) override;
  void destroy(engine::Group& view) override;

  // The canvas calls these two on every batch it draws.
  void drawingBegan() override;
  void setSaveButton() override;
  // The latest position (`latitude`, `longitude`, those known), kept for the whole run.
  nlohmann::json returnLoc() const override;

  // What tests and the tour look at and touch.
  bool hasPlan() const { return questions_ != nullptr; }
  const signature::PlanQuestions* questions() const { return questions_.get(); }
  const engine::ImageButton& saveButton() const { return *saveButton_; }
  const engine::Text& backButton() const { return *backButton_; }
  bool saveButtonShown() const;
  int peChoice() const { return peChoice_; }
  const drawing::DrawingCanvas& canvas() const { return *canvas_; }
  // The app is in the background.
  bool appSuspended() const { return appSuspended_; }

 private:
  void buildQuestions(engine::Group& view, engine::Bounds area, core::Language lang);
  void saveButtonPressed();
  void goBack();
  void saveAsImage(const std::string& imageName);
  void positionFound();
  void positionGaveUp();
  void writeSigLogs(const std::optional<nlohmann::json>& readings);

  app::App& app_;
  std::unique_ptr<drawing::DrawingCanvas> canvas_;
  std::unique_ptr<signature::PlanQuestions> questions_;
  signature::PositionCheck position_;
  engine::Group* saveGroup_ = nullptr;
  engine::ImageButton* saveButton_ = nullptr;
  engine::Text* backButton_ = nullptr;
  bool haveDrawn_ = false;
  bool allOn_ = false;
  int peChoice_ = -1;
  bool waitingForPosition_ = false;
  bool telepractice_ = false;
  bool missedVisit_ = false;
  bool peVisit_ = false;
  bool appSuspended_ = false;
  engine::Subscription systemEvents_;
  // Last, so that they go first: their answers read the position above.
  std::vector<std::unique_ptr<signature::SignatureUpload>> uploads_;
};

}  // namespace qmv::scenes
