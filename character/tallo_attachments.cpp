// Tallo build steps that tint the body's limbs and dress it with the props of its
// number.
#include "character/tallo.h"

namespace Quillon::Tallo {

// Not dressed yet: the body keeps its template colours and wears no props.
void Tallo::ColoriseLimbs() {}
void Tallo::AddAttachements() {}

}  // namespace Quillon::Tallo
