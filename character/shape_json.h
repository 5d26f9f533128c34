#pragma once
// Reading of the shape data file's JSON pieces, shared by the parser and the shape
// checker so that both see a file the same way. Nothing here throws or logs: each reader
// returns what is wrong as text, empty when all is well.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "character/tallo_shape_data.h"

namespace Quillon::Tallo {

// The member `key` of an object, or null when `value` is no object or lacks the key.
const nlohmann::json* FindMember(const nlohmann::json& value, const char* key);

// A JSON integer that fits 32 bits.
bool ReadInt32(const nlohmann::json& value, int32_t& out);

// One element of an entry's "Regular" array: the grid from "Shape" (at most
// MAX_SHAPE_SIDE rows and columns) and the six pairs of "Offsets". On a fault `out` is left half
// filled and must not be used.
std::string ReadShapeJson(const nlohmann::json& element, int32_t talloNum, TalloShapeData& out);

}  // namespace Quillon::Tallo
