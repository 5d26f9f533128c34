#pragma once
// The first-run tutorial, in two steps: a hand taps Tallo 1, then, once the figures
// are out, the first figure. After the second step the tutorial is stored as seen and
// never shown again.
//
// A new step stops a step still running (its cover goes away); a step whose objects
// are gone is skipped with a log line; the second step runs at most once.

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/render/bounds.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class Camera;
class Image;
}  // namespace engine

namespace Fennick {

class Tutorial : public engine::Component {
 public:
  static constexpr const char* KEY_SEEN_TUTORIAL = "SEEN_TUTORIAL";

  engine::Event<> Event_TutorialComplete;

  // True once the key is stored, whatever its value.
  bool HasSeenTutorial() const;
  void ShowTutorial1(engine::Camera* camera, glm::vec3 targetPosition);
  void ShowTutorial2(engine::Camera* camera, glm::vec3 targetPosition);
  bool IsStepRunning() const;
  // The child has done what the running step asks (tapped the Tallo, counted a
  // figure): its cover and hand leave now, and after the last step the tutorial is
  // complete at once.
  void FinishStep();
  // The world box the next step's spotlight lights (else a small one round its target).
  void SetSpotlight(const engine::Bounds& worldBox);

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  void SetHasSeenTutorial();
  void StartStep(engine::Camera* camera, glm::vec3 target, glm::vec2 nudge,
                 const engine::Ref<engine::Image>& cover, bool destroyAfter,
                 const std::string& audio, const char* stepName);
  void StopStep();
  void Complete();
  static void PlaceSpotlight(const engine::Camera& camera, engine::Image& cover,
                             const engine::Bounds& box);
  void FadeOutCover(const engine::Ref<engine::Image>& cover);
  engine::Routine Step(glm::vec3 cursorTarget, engine::Ref<engine::Image> cover, bool destroyAfter);

  engine::Ref<engine::Transform> holder;
  engine::Ref<engine::Image> cursor;
  engine::Ref<engine::Image> modalBlock;
  engine::Ref<engine::Image> modalBlob;
  glm::vec2 startPosition{0.0f};
  float cursorShowDelay = 0.5f;
  float moveDelay = 0.3f;
  float moveDuration = 0.8f;
  float fadeoutDelay = 0.8f;
  std::string audioTutorial_01;
  std::string audioTutorial_02;

  engine::Ref<engine::Animator> cursorAnimator;
  engine::RoutineHandle stepRoutine;
  engine::Ref<engine::Image> stepCover;
  bool secondStepStarted = false;
  bool stepIsLast = false;
  std::optional<engine::Bounds> spotlight;
  int prompts = 0;  // the key of the delayed prompts, apart from the steps
};

}  // namespace Fennick
