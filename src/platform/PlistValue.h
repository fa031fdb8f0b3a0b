#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class PlistValue;

using PlistArray = std::vector<PlistValue>;
// Keys keep the order in which the file lists them.
using PlistDictionary = std::vector<std::pair<std::string, PlistValue>>;
using PlistDate = std::chrono::system_clock::time_point;
using PlistData = std::vector<std::uint8_t>;

// One property-list value. A default-made value is "none": the answer for a missing key.
class PlistValue {
public:
    enum class Kind { None, Dictionary, Array, Text, Integer, Real, Boolean, Date, Data };

    PlistValue() = default;
    PlistValue(PlistDictionary d) : v_(std::make_shared<PlistDictionary>(std::move(d))) {}
    PlistValue(PlistArray a) : v_(std::make_shared<PlistArray>(std::move(a))) {}
    PlistValue(std::string s) : v_(std::move(s)) {}
    PlistValue(const char* s) : v_(std::string(s)) {}
    PlistValue(std::int64_t i) : v_(i) {}
    PlistValue(int i) : v_(static_cast<std::int64_t>(i)) {}
    PlistValue(double r) : v_(r) {}
    PlistValue(bool b) : v_(b) {}
    PlistValue(PlistDate d) : v_(d) {}
    PlistValue(PlistData d) : v_(std::move(d)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isText() const { return kind() == Kind::Text; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }

    // Typed reads: nullptr / nullopt when the value is of another kind.
    const PlistDictionary* dictionary() const;
    const PlistArray* array() const;
    const std::string* text() const;
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;  // an integer is accepted too
    std::optional<bool> boolean() const;
    std::optional<PlistDate> date() const;
    const PlistData* data() const;

    // Dictionary lookup; "none" when this is no dictionary or the key is missing.
    const PlistValue& operator[](std::string_view key) const;
    bool contains(std::string_view key) const;

    // Text of a key, or the fallback when missing or not a text.
    std::string textOr(std::string_view key, std::string fallback = {}) const;

private:
    std::variant<std::monostate, std::shared_ptr<PlistDictionary>, std::shared_ptr<PlistArray>,
                 std::string, std::int64_t, double, bool, PlistDate, PlistData>
        v_;
};

}  // namespace platform
