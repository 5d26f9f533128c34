/*
 * Maps operation names to functions and runs a control's list of calls through them. Each entry is
 * looked up by name, then offered to the target's components in turn until one accepts it.
 */
#include "engine/ui/ui_action.h"

#include <map>

#include "engine/fields.h"
#include "engine/log.h"

namespace engine {

namespace {
std::map<std::string, UiActions::Invoker, std::less<>>& Registry() {
  // Created on first use, because registrations can run from static objects in other source files,
  // whose initialisation order is not fixed.
  static std::map<std::string, UiActions::Invoker, std::less<>> registry;
  return registry;
}
}  // namespace

void UiCall::Fields(FieldIO& io) {
  io("target", Target);
  io("method", Method);
  io("int", Int);
  io("float", Float);
  io("bool", Bool);
  io("string", String);
  // Catches a misspelt name on loading. An empty one passes here, but Invoke logs it as unknown.
  if (io.Reading() && !Method.empty() && !UiActions::Has(Method)) {
    io.Error("method", "unknown operation '" + Method + "'");
  }
}

void UiActions::Register(std::string method, Invoker invoker) {
  // Registering a name again replaces the earlier function.
  Registry()[std::move(method)] = std::move(invoker);
}

bool UiActions::Has(std::string_view method) {
  return Registry().contains(method);
}

void UiActions::Invoke(const std::vector<UiCall>& calls, const Component& source,
                       std::optional<float> value) {
  if (calls.empty()) return;
  // Built before any call runs, since a call may destroy the source.
  const std::string where =
      "[UI] " + std::string(source.TypeName()) + " on '" + source.GetTransform().Path() + "'";
  // The list may change while it runs (a call can destroy the control), so it is copied.
  const std::vector<UiCall> copy = calls;
  for (size_t i = 0; i < copy.size(); ++i) {
    const UiCall& call = copy[i];
    const std::string entry = where + " entry " + std::to_string(i) + " '" + call.Method + "'";
    auto it = Registry().find(call.Method);
    if (it == Registry().end()) {
      Log::Error(entry + ": unknown operation");
      continue;
    }
    // Resolved for each entry in turn, as an earlier call may have removed the target.
    GameObject* target = call.Target.Get();
    if (!target) {
      Log::Error(entry + ": the target is missing");
      continue;
    }
    bool called = false;
    for (Component* c : target->GetComponents<Component>()) {
      // The first component to accept ends the search, so a second one of the same type is not
      // called.
      if (it->second(*c, call, value)) {
        called = true;
        break;
      }
    }
    if (!called) Log::Error(entry + ": '" + target->Name() + "' has no such component");
  }
}

}  // namespace engine
