#pragma once

#include <string>

#include "engine/Json.h"
#include "engine/Math.h"

namespace engine {

// Readers for template fields; a missing or mistyped member leaves the value as is.
bool ReadFloat(const Json& j, const char* key, float& out);
bool ReadInt(const Json& j, const char* key, int& out);
bool ReadBool(const Json& j, const char* key, bool& out);
bool ReadString(const Json& j, const char* key, std::string& out);
bool ReadVector2(const Json& j, const char* key, Vector2& out);
bool ReadVector3(const Json& j, const char* key, Vector3& out);
// A colour as [r, g, b, a] floats in 0..1 or as "#RRGGBB" / "#RRGGBBAA".
bool ReadColor(const Json& j, const char* key, Color& out);
bool ParseColor(const Json& value, Color& out);

}  // namespace engine
