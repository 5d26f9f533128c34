#pragma once
// Opens a grown-ups gate from its template: a clone beside the template (so it lays out
// in the same canvas), shown at once, which draws a fresh code.

#include "engine/object.h"

class ParentGate;

namespace frontend {

// Null (with a log line naming the caller) when the template is missing or has no gate.
ParentGate* CloneGate(engine::GameObject* gateTemplate, const char* caller);

}  // namespace frontend
