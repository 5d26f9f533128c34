#pragma once
// Liveness tokens: every engine object owns one, weak references and tweens keep a
// copy, and it reads as dead once the object is destroyed.

#include <memory>

namespace engine {

struct Alive {
  bool alive = true;
};

using AliveToken = std::shared_ptr<Alive>;

inline bool IsAlive(const AliveToken& token) { return token && token->alive; }

}  // namespace engine
