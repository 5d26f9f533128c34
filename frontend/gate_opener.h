#pragma once
// A grown-ups gate opened by a screen and listened to by it. Open clones the gate from
// its template beside the template (so it lays out in the same canvas) and shows it,
// which draws a fresh code, then subscribes the screen's two handlers. Forget stops
// listening and lets go of the gate, which stays standing for the screen to destroy or
// keep. The handlers carry the screen's alive-token, so they also end when the screen
// goes first.

#include <functional>

#include "engine/object.h"
#include "engine/ref.h"
#include "frontend/parent_gate.h"

namespace frontend {

class GateOpener {
 public:
  GateOpener() = default;
  ~GateOpener() { Forget(); }
  GateOpener(const GateOpener&) = delete;
  GateOpener& operator=(const GateOpener&) = delete;

  // A gate still held is forgotten first (the screen destroys it beforehand if it should
  // go). Null, with a log line naming the caller, when the template is missing or has no
  // gate.
  template <class T>
  ParentGate* Open(engine::GameObject* gateTemplate, const char* caller, T& owner,
                   void (T::*onSuccess)(bool), void (T::*onClose)()) {
    Forget();
    ParentGate* opened = CloneGate(gateTemplate, caller);
    if (!opened) return nullptr;
    opened->Event_Close.Add(&owner, onClose);
    opened->Event_Success.Add(&owner, onSuccess);
    gate = opened;
    // The pair (owner, method) is only compared, never called, so it may outlive the owner.
    unsubscribe = [&owner, onSuccess, onClose](ParentGate& held) {
      held.Event_Close.Remove(&owner, onClose);
      held.Event_Success.Remove(&owner, onSuccess);
    };
    return opened;
  }

  ParentGate* Get() const { return gate.Get(); }
  // Stops listening and returns the gate that was held (null if none or gone).
  ParentGate* Forget();

 private:
  static ParentGate* CloneGate(engine::GameObject* gateTemplate, const char* caller);

  engine::Ref<ParentGate> gate;
  std::function<void(ParentGate&)> unsubscribe;
};

}  // namespace frontend
