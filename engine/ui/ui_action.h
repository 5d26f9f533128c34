#pragma once
// Calls set in a scene: a control's event (a button's click, a slider's change, an
// event trigger's entry) can call public operations of components without code:
//
//   "onClick": [{"target": "Gate", "method": "ParentGate.OnClickNumber", "int": 3}]
//
// The operations are registered once, next to their component:
//
//   static const engine::RegisterUiAction<ParentGate> CLICK_NUMBER{
//       "ParentGate", "OnClickNumber", &ParentGate::OnClickNumber};
//
// An operation takes nothing or one int, float, bool or text, given by the entry's
// "int", "float", "bool" or "string" field. Entries of a slider pass the slider's value
// to an operation that takes a float. A missing target, component or operation logs one
// error line naming the control and the entry, and the other entries still run.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

class FieldIO;

struct UiCall {
  Ref<GameObject> Target;
  std::string Method;  // "Component.Operation"
  int Int = 0;
  float Float = 0.0f;
  bool Bool = false;
  std::string String;

  void Fields(FieldIO& io);
};

class UiActions {
 public:
  // Calls the operation on the component if it is of the registered type.
  using Invoker = std::function<bool(Component&, const UiCall&, std::optional<float> value)>;

  static void Register(std::string method, Invoker invoker);
  static bool Has(std::string_view method);
  // Runs every call in order. `source` names the control in log lines; `value` is the
  // slider's value for operations that take a float.
  static void Invoke(const std::vector<UiCall>& calls, const Component& source,
                     std::optional<float> value = std::nullopt);
};

template <class T>
struct RegisterUiAction {
  RegisterUiAction(const std::string& component, const std::string& method, void (T::*fn)()) {
    Add(component, method, [fn](T& t, const UiCall&, std::optional<float>) { (t.*fn)(); });
  }
  RegisterUiAction(const std::string& component, const std::string& method, void (T::*fn)(int)) {
    Add(component, method, [fn](T& t, const UiCall& c, std::optional<float>) { (t.*fn)(c.Int); });
  }
  RegisterUiAction(const std::string& component, const std::string& method, void (T::*fn)(float)) {
    Add(component, method,
        [fn](T& t, const UiCall& c, std::optional<float> v) { (t.*fn)(v.value_or(c.Float)); });
  }
  RegisterUiAction(const std::string& component, const std::string& method, void (T::*fn)(bool)) {
    Add(component, method, [fn](T& t, const UiCall& c, std::optional<float>) { (t.*fn)(c.Bool); });
  }
  RegisterUiAction(const std::string& component, const std::string& method,
                   void (T::*fn)(const std::string&)) {
    Add(component, method,
        [fn](T& t, const UiCall& c, std::optional<float>) { (t.*fn)(c.String); });
  }

 private:
  template <class Call>
  static void Add(const std::string& component, const std::string& method, Call call) {
    UiActions::Register(component + "." + method,
                        [call](Component& c, const UiCall& entry, std::optional<float> value) {
                          auto* typed = dynamic_cast<T*>(&c);
                          if (!typed) return false;
                          call(*typed, entry, value);
                          return true;
                        });
  }
};

}  // namespace engine
