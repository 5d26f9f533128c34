#pragma once
// Fading UI elements: the alpha of an element is the alpha of the graphics on its
// object (colours are kept, only alpha changes), optionally with every graphic below it.
//
//   tweens.To([go] { return engine::GetUiAlpha(*go); },
//             [go](float a) { engine::SetUiAlpha(*go, a); }, 1.0f, 0.5f);
//
// For a whole subtree that should fade as one (overlapping parts included), a
// CanvasGroup's Alpha is the better handle.

namespace engine {

class GameObject;

// The alpha of the first graphic on the object, else of the first one below it; 1
// when there is none.
float GetUiAlpha(const GameObject& object);
void SetUiAlpha(GameObject& object, float alpha, bool includeChildren = true);

}  // namespace engine
