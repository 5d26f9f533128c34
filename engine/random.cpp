/*
 * Draws from one shared generator and counts the draws. Seeding restarts both, so the same seed
 * and calls repeat the same sequence.
 */
#include "engine/random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

uint64_t& Random::DrawCount() {
  static uint64_t count = 0;
  return count;
}

void Random::Seed(uint64_t seed) {
  Generator().seed(seed);
  DrawCount() = 0;
}

void Random::SeedFromEntropy() {
  std::random_device device;
  Seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

int Random::Range(int min, int max) {
  ++DrawCount();
  // An empty range counts as a draw but leaves the generator untouched.
  if (max <= min) return min;
  // The distribution includes its upper end, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(min, max - 1);
  return dist(Generator());
}

float Random::Range(float min, float max) {
  ++DrawCount();
  if (max <= min) return min;
  // Draw on a closed grid so both ends can come up.
  constexpr uint64_t STEPS = (1ull << 24);
  // A float holds every integer up to 2^24 exactly, so t reaches exactly 0 and 1.
  std::uniform_int_distribution<uint64_t> dist(0, STEPS);
  float t = static_cast<float>(dist(Generator())) / static_cast<float>(STEPS);
  return min + (max - min) * t;
}

float Random::Value() { return Range(0.0f, 1.0f); }

uint64_t Random::Draws() { return DrawCount(); }

}  // namespace engine
