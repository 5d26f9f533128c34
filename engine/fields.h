#pragma once
// Scene-set fields. A component declares its fields once:
//
//   void Fields(engine::FieldIO& io) override {
//     io("delayEnable", delayEnable);
//     io("button", button);           // Ref<Button>: a component in the same scene
//     io("cubePrefab", cubePrefab);   // AssetRef: a prefab by asset path
//   }
//
// The same declaration reads the fields from a scene file and writes them into a
// dump. Supported: bool, integers, floats, text, glm vectors, quaternions (Euler
// degrees), Color, enums (by name where EnumNames is defined, else by number),
// std::vector and std::array of those, nested records with a Fields member,
// Ref<GameObject>, Ref<Transform>, Ref<any component> and AssetRef.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

// A reference to a supplied asset (prefab, sprite, sound, clip, material) by path.
struct AssetRef {
  std::string path;
  bool Empty() const { return path.empty(); }
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

// Resolves references while reading and names them while writing.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // A null result makes the reference codec report a missing reference and leave the field empty.
  virtual GameObject* ResolveObject(const std::string& reference) = 0;
  // The returned text is written as the reference's value, in the place where reading takes the
  // text for ResolveObject.
  virtual std::string NameObject(const GameObject* object) = 0;
  // Whether the asset exists (missing assets are reported, the field is still set).
  virtual bool AssetExists(const std::string& path);
  // `field` is the dotted path of the field inside the component.
  virtual void ReportError(const std::string& field, const std::string& message) = 0;
};

class FieldIO {
 public:
  enum class Mode { Read, Write };

  FieldIO(Mode ioMode, nlohmann::json& fields, FieldContext* where, std::string namePrefix = {})
      : mode(ioMode), node(fields), context(where), prefix(std::move(namePrefix)) {}

  bool Reading() const { return mode == Mode::Read; }
  bool Writing() const { return mode == Mode::Write; }

  template <class T>
  FieldIO& operator()(std::string_view name, T& value);
  // Const overload for run-time state in dumps.
  template <class T>
  FieldIO& operator()(std::string_view name, const T& value) {
    if (Writing()) {
      // The copy is not const, so the call below picks the overload that does the writing instead
      // of this one again. When reading, a const value is skipped and its key is not marked as
      // used.
      T copy = value;
      (*this)(name, copy);
    }
    return *this;
  }

  // A list whose length the data's meaning bounds (the Tallos of a row, one entry per
  // Tallo): a longer list is cut to maxItems with one error line, before any item is read.
  template <class T>
  FieldIO& operator()(std::string_view name, std::vector<T>& value, size_t maxItems);

  // Keys of the node that no declared field consumed (reading only).
  std::vector<std::string> UnusedKeys(const std::set<std::string>& reserved = {}) const;
  FieldContext* Context() const { return context; }
  void Error(std::string_view name, const std::string& message) const;
  // With the prefix "items[2]" the name "count" becomes "items[2].count"; at the top level the
  // name stands alone.
  std::string FieldPath(std::string_view name) const {
    return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
  }

 private:
  Mode mode;
  nlohmann::json& node;
  FieldContext* context;
  std::string prefix;
  // Names that were both declared and present in the node while reading. UnusedKeys reports the
  // keys missing from here.
  std::set<std::string, std::less<>> used;
};

// ---- Codecs -------------------------------------------------------------------
// Read returns false when the JSON value has the wrong type (the caller reports it).

template <class T>
struct FieldCodec;

// Types derived from Object are excluded even if they have a Fields member, so they are not taken
// for nested records.
template <class T>
concept HasFields = requires(T& t, FieldIO& io) {
  t.Fields(io);
}
&&!std::is_base_of_v<Object, T>;

// EnumNames is found through the enum's own namespace, as with Ease. It must be declared before
// the enum is first used as a field, since the answer is fixed per type.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};

// A JSON number as a float or double: false when it is no number or lies beyond the
// type's range (converting such a value would be undefined).
template <class F>
requires std::is_floating_point_v<F>
bool JsonToFloat(const nlohmann::json& j, F& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Written as a negated comparison so that NaN is refused as well. For a float, 1e39 fails
  // because the largest value is about 3.4e38.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<F>::max()))) return false;
  out = static_cast<F>(d);
  return true;
}

// Reports a number outside the field's range; the field keeps its value. True: the
// value had the right type, so no second line is written.
inline bool ReportOutOfRange(FieldIO& io, const std::string& field) {
  if (io.Context()) io.Context()->ReportError(field, "the number is out of range");
  return true;
}

template <>
struct FieldCodec<bool> {
  static bool Read(const nlohmann::json& j, bool& v, FieldIO&, const std::string&) {
    // Numbers do not count as booleans: 0 and 1 are refused as the wrong type.
    if (!j.is_boolean()) return false;
    v = j.get<bool>();
    return true;
  }
  static nlohmann::json Write(const bool& v, FieldIO&) { return v; }
  static constexpr const char* NAME = "a boolean";
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct FieldCodec<T> {
  static bool Read(const nlohmann::json& j, T& v, FieldIO& io, const std::string& f) {
    using Limits = std::numeric_limits<T>;
    // Must come before the signed test, because is_number_integer is true for unsigned numbers
    // too, and a value above the int64_t maximum would wrap there.
    if (j.is_number_unsigned()) {
      const auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(Limits::max())) return ReportOutOfRange(io, f);
      v = static_cast<T>(u);
      return true;
    }
    if (j.is_number_integer()) {
      const auto i = j.get<int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        // The sign is tested first because the cast hides it: for a uint64_t field, -1 would turn
        // into the maximum and pass.
        if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(Limits::max())) {
          return ReportOutOfRange(io, f);
        }
      } else {
        if (i < static_cast<int64_t>(Limits::min()) || i > static_cast<int64_t>(Limits::max())) {
          return ReportOutOfRange(io, f);
        }
      }
      v = static_cast<T>(i);
      return true;
    }
    if (j.is_number_float()) {
      // A whole number written with a fraction part (3.0) is accepted.
      const double d = j.get<double>();
      // 2.5 and NaN stop here as the wrong type; infinity equals its own floor and is caught by
      // the range test below.
      if (d != std::floor(d)) return false;
      // digits leaves out the sign bit, so an int32_t gets 2^31. A power of two is exact as a
      // double, while the maximum of a 64-bit type would be rounded. For int8_t, -128.0 passes and
      // 128.0 does not.
      const double limit = std::ldexp(1.0, Limits::digits);  // max + 1
      if (!(d < limit && d >= (Limits::is_signed ? -limit : 0.0))) return ReportOutOfRange(io, f);
      v = static_cast<T>(d);
      return true;
    }
    return false;
  }
  static nlohmann::json Write(const T& v, FieldIO&) { return v; }
  static constexpr const char* NAME = "a whole number";
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
  static bool Read(const nlohmann::json& j, T& v, FieldIO& io, const std::string& f) {
    if (!j.is_number()) return false;
    // The type was checked above, so a failure here can only mean the range.
    if (!JsonToFloat(j, v)) return ReportOutOfRange(io, f);
    return true;
  }
  static nlohmann::json Write(const T& v, FieldIO&) { return v; }
  static constexpr const char* NAME = "a number";
};

template <>
struct FieldCodec<std::string> {
  static bool Read(const nlohmann::json& j, std::string& v, FieldIO&, const std::string&) {
    if (!j.is_string()) return false;
    v = j.get<std::string>();
    return true;
  }
  static nlohmann::json Write(const std::string& v, FieldIO&) { return v; }
  static constexpr const char* NAME = "a text";
};

template <int N, glm::qualifier Q>
struct FieldCodec<glm::vec<N, float, Q>> {
  using V = glm::vec<N, float, Q>;
  static bool Read(const nlohmann::json& j, V& v, FieldIO&, const std::string&) {
    // The length must match exactly: two or four numbers for a three-part vector are the wrong
    // type.
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) return false;
    // Filled separately and assigned at the end, so one bad number leaves the whole field as it
    // was. A number out of range is reported as a wrong type here, because the item's failure is
    // passed on as false.
    V read;
    for (int i = 0; i < N; ++i) {
      if (!JsonToFloat(j[i], read[i])) return false;
    }
    v = read;
    return true;
  }
  static nlohmann::json Write(const V& v, FieldIO&) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
  static constexpr const char* NAME = "a list of numbers";
};

template <>
struct FieldCodec<glm::quat> {
  static bool Read(const nlohmann::json& j, glm::quat& v, FieldIO& io, const std::string& f) {
    glm::vec3 euler;
    // The angles are converted only after all three were read, so a failed read keeps the old
    // rotation.
    if (!FieldCodec<glm::vec3>::Read(j, euler, io, f)) return false;
    v = EulerToQuat(euler);
    return true;
  }
  static nlohmann::json Write(const glm::quat& v, FieldIO& io) {
    return FieldCodec<glm::vec3>::Write(QuatToEuler(v), io);
  }
  static constexpr const char* NAME = "Euler angles [x, y, z] in degrees";
};

template <>
struct FieldCodec<Color> {
  static bool Read(const nlohmann::json& j, Color& v, FieldIO&, const std::string&) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>(), v);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // The preset alpha serves lists of three: [1, 0, 0] gives (1, 0, 0, 1), while a fourth number
    // replaces it.
    float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!JsonToFloat(j[i], c[i])) return false;
    }
    v = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  static nlohmann::json Write(const Color& v, FieldIO&) { return {v.r, v.g, v.b, v.a}; }
  static constexpr const char* NAME = "a colour (\"#RRGGBB[AA]\" or [r, g, b, a])";
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static bool Read(const nlohmann::json& j, E& v, FieldIO&, const std::string&) {
    if (j.is_number_integer()) {
      // A named kind takes only the numbers of its names: anything else would reach a
      // switch with no case for it.
      if constexpr (NamedEnum<E>) {
        const auto number = j.get<long long>();
        if (number < 0 || number >= static_cast<long long>(EnumNames(E{}).size())) return false;
      }
      v = static_cast<E>(j.get<int>());
      return true;
    }
    if constexpr (NamedEnum<E>) {
      if (j.is_string()) {
        auto names = EnumNames(E{});
        const std::string text = j.get<std::string>();
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i] == text) {
            v = static_cast<E>(i);
            return true;
          }
        }
      }
    }
    return false;
  }
  static nlohmann::json Write(const E& v, FieldIO&) {
    if constexpr (NamedEnum<E>) {
      auto names = EnumNames(E{});
      const auto i = static_cast<size_t>(v);
      if (i < names.size()) return std::string(names[i]);
    }
    return static_cast<int>(v);
  }
  static constexpr const char* NAME = "one of the names (or numbers) of its kind";
};

template <>
struct FieldCodec<AssetRef> {
  static bool Read(const nlohmann::json& j, AssetRef& v, FieldIO& io, const std::string& f) {
    // Null means no asset, and Write produces it for an empty path, so the two mirror each other.
    if (j.is_null()) {
      v.path.clear();
      return true;
    }
    if (!j.is_string()) return false;
    v.path = j.get<std::string>();
    // An empty path means no asset rather than a missing one, so it is not checked.
    if (!v.path.empty() && io.Context() && !io.Context()->AssetExists(v.path)) {
      io.Context()->ReportError(f, "missing asset '" + v.path + "'");
    }
    return true;
  }
  static nlohmann::json Write(const AssetRef& v, FieldIO&) {
    return v.path.empty() ? nlohmann::json() : nlohmann::json(v.path);
  }
  static constexpr const char* NAME = "an asset path";
};

// Resolves a reference string to the target type.
template <class T>
T* ResolveReferenceTarget(GameObject* object) {
  // Null is passed through, so the codec sees a null target both for an unknown object and for a
  // missing component; it tells them apart by the object.
  if (!object) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return object;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return &object->GetTransform();
  } else {
    return object->GetComponent<T>();
  }
}

// The reverse of ResolveReferenceTarget: goes from the target back to the object whose name is
// written.
template <class T>
GameObject* ReferenceOwner(T* target) {
  if (!target) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return target;
  } else {
    return &target->GetGameObject();
  }
}

template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(const nlohmann::json& j, Ref<T>& v, FieldIO& io, const std::string& f) {
    if (j.is_null()) {
      v.Reset();
      return true;
    }
    if (!j.is_string()) return false;
    const std::string reference = j.get<std::string>();
    // An empty text clears the reference just as null does, without an error.
    if (reference.empty()) {
      v.Reset();
      return true;
    }
    GameObject* object = io.Context() ? io.Context()->ResolveObject(reference) : nullptr;
    T* target = ResolveReferenceTarget<T>(object);
    if (!target && io.Context()) {
      io.Context()->ReportError(f, object ? "object '" + reference + "' has no such component"
                                          : "missing reference '" + reference + "'");
    }
    // Also assigned when nothing was found, so a failed lookup clears the old reference instead of
    // keeping it. The result is still true because the error was reported above.
    v = Ref<T>(target);
    return true;
  }
  static nlohmann::json Write(const Ref<T>& v, FieldIO& io) {
    GameObject* owner = ReferenceOwner<T>(v.Get());
    if (!owner) return nullptr;
    // Only the object is named, not the component; reading finds the component again through the
    // field's type T.
    return io.Context() ? io.Context()->NameObject(owner) : owner->GetTransform().Path();
  }
  static constexpr const char* NAME = "a reference (object path)";
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool Read(const nlohmann::json& j, std::vector<T>& v, FieldIO& io, const std::string& f) {
    if (!j.is_array()) return false;
    // Items start out with default values, and one that cannot be read stays so at its own index.
    // For whole numbers, [1, "x", 3] gives 1, 0, 3 and one error for item [1]. The old contents
    // are replaced as a whole.
    std::vector<T> result(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string item = f + "[" + std::to_string(i) + "]";
      if (!FieldCodec<T>::Read(j[i], result[i], io, item) && io.Context()) {
        io.Context()->ReportError(item, std::string("wrong type, expected ") + FieldCodec<T>::NAME);
      }
    }
    v = std::move(result);
    return true;
  }
  static nlohmann::json Write(const std::vector<T>& v, FieldIO& io) {
    nlohmann::json a = nlohmann::json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::Write(e, io));
    return a;
  }
  static constexpr const char* NAME = "a list";
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static bool Read(const nlohmann::json& j, std::array<T, N>& v, FieldIO& io,
                   const std::string& f) {
    if (!j.is_array()) return false;
    // A fixed-length list of another length is left as it was, with one line: a shorter
    // one would leave items from before, a longer one says something it cannot hold.
    if (j.size() != N) {
      if (io.Context()) {
        io.Context()->ReportError(f, "holds " + std::to_string(j.size()) + " items, expected " +
                                         std::to_string(N) + "; left as it was");
      }
      return true;
    }
    for (size_t i = 0; i < N; ++i) {
      const std::string item = f + "[" + std::to_string(i) + "]";
      if (!FieldCodec<T>::Read(j[i], v[i], io, item) && io.Context()) {
        io.Context()->ReportError(item, std::string("wrong type, expected ") + FieldCodec<T>::NAME);
      }
    }
    return true;
  }
  static nlohmann::json Write(const std::array<T, N>& v, FieldIO& io) {
    nlohmann::json a = nlohmann::json::array();
    for (const T& e : v) a.push_back(FieldCodec<T>::Write(e, io));
    return a;
  }
  static constexpr const char* NAME = "a list";
};

template <class T>
requires HasFields<T>
struct FieldCodec<T> {
  static bool Read(const nlohmann::json& j, T& v, FieldIO& io, const std::string& f) {
    if (!j.is_object()) return false;
    // FieldIO needs a node it may change, since the same class also writes, and j is const; hence
    // the copy.
    nlohmann::json copy = j;
    // The record gets its own FieldIO and so its own set of used keys; passing f as the prefix
    // makes its errors carry the full path.
    FieldIO nested(FieldIO::Mode::Read, copy, io.Context(), f);
    v.Fields(nested);
    for (const std::string& key : nested.UnusedKeys()) {
      if (io.Context()) io.Context()->ReportError(f + "." + key, "unknown field");
    }
    return true;
  }
  static nlohmann::json Write(const T& v, FieldIO& io) {
    nlohmann::json out = nlohmann::json::object();
    FieldIO nested(FieldIO::Mode::Write, out, io.Context());
    // Fields is not const because the same declaration also reads. In write mode FieldIO only
    // takes values from the record, so Fields must not change it by other means.
    const_cast<T&>(v).Fields(nested);
    return out;
  }
  static constexpr const char* NAME = "an object";
};

template <class T>
FieldIO& FieldIO::operator()(std::string_view name, T& value) {
  const std::string key(name);
  if (mode == Mode::Write) {
    node[key] = FieldCodec<T>::Write(value, *this);
    return *this;
  }
  // A node that is no object provides no fields, and no error is reported here.
  if (!node.is_object()) return *this;
  auto it = node.find(key);
  // An absent key is no error: the field keeps the value it had, so defaults set in the component
  // stand.
  if (it == node.end()) return *this;
  // Marked before the value is read, so a field of the wrong type is reported once and not again
  // as an unused key.
  used.insert(key);
  if (!FieldCodec<T>::Read(*it, value, *this, FieldPath(name))) {
    Error(name, std::string("wrong type, expected ") + FieldCodec<T>::NAME);
  }
  return *this;
}

template <class T>
FieldIO& FieldIO::operator()(std::string_view name, std::vector<T>& value, size_t maxItems) {
  // The limit applies to reading alone; a dump shows the whole list.
  if (mode == Mode::Write || !node.is_object()) return (*this)(name, value);
  auto it = node.find(std::string(name));
  // Absent keys, wrong types and lists within the limit go to the general overload, which marks
  // the key and reports errors.
  if (it == node.end() || !it->is_array() || it->size() <= maxItems) return (*this)(name, value);
  used.insert(std::string(name));
  Error(name, "holds " + std::to_string(it->size()) + " items, at most " +
                  std::to_string(maxItems) + " are used; the rest are left out");
  // With maxItems 3 and a list of five, items 0 to 2 are copied and decoded; errors inside the
  // other two are never reported.
  const nlohmann::json kept(it->begin(), it->begin() + static_cast<std::ptrdiff_t>(maxItems));
  if (!FieldCodec<std::vector<T>>::Read(kept, value, *this, FieldPath(name))) {
    Error(name, "wrong type, expected a list");
  }
  return *this;
}

}  // namespace engine
