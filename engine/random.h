#pragma once
// The one engine-wide random generator. Seeded from the system's entropy source
// unless a seed is given (--seed), so runs differ unless a test asks otherwise.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static void SeedFromEntropy();
  // Integer in [min, max): the maximum is excluded. Returns min when max <= min.
  static int Range(int min, int max);
  // Float in [min, max], both ends included.
  static float Range(float min, float max);
  // Float in [0, 1].
  static float Value();
  // How many numbers have been drawn since the last seeding (tests use it).
  static uint64_t Draws();
  static std::mt19937_64& Generator();

 private:
  static uint64_t& DrawCount();
};

}  // namespace engine
