/*
 * Typed reads and key lookup over the variant that holds one value. Reads of containers, text and
 * data return pointers into storage the value holds, null on another kind, while the scalar reads
 * return copies. Key lookups go through dictionary(), so on any other kind they find nothing
 * instead of failing, and chained lookups need no checks in between.
 */
#include "platform/PlistValue.h"

namespace platform {

const PlistDictionary* PlistValue::dictionary() const {
    auto p = std::get_if<std::shared_ptr<PlistDictionary>>(&v_);
    return p ? p->get() : nullptr;
}

const PlistArray* PlistValue::array() const {
    auto p = std::get_if<std::shared_ptr<PlistArray>>(&v_);
    return p ? p->get() : nullptr;
}

const std::string* PlistValue::text() const { return std::get_if<std::string>(&v_); }

std::optional<std::int64_t> PlistValue::integer() const {
    if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
    return std::nullopt;
}

std::optional<double> PlistValue::real() const {
    if (auto p = std::get_if<double>(&v_)) return *p;
    // An integer beyond 2^53 in magnitude may be rounded here.
    if (auto p = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*p);
    return std::nullopt;
}

std::optional<bool> PlistValue::boolean() const {
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return std::nullopt;
}

std::optional<PlistDate> PlistValue::date() const {
    if (auto p = std::get_if<PlistDate>(&v_)) return *p;
    return std::nullopt;
}

const PlistData* PlistValue::data() const { return std::get_if<PlistData>(&v_); }

const PlistValue& PlistValue::operator[](std::string_view key) const {
    // Never destroyed: readers on tasks still running while the program exits return it.
    static const PlistValue& none = *new const PlistValue;
    if (auto d = dictionary()) {
        // A linear scan in stored order: of duplicate keys, the first wins.
        for (const auto& [k, v] : *d)
            if (k == key) return v;
    }
    return none;
}

// Unlike operator[], this tells a key stored with a "none" value from a missing key.
bool PlistValue::contains(std::string_view key) const {
    if (auto d = dictionary()) {
        for (const auto& entry : *d)
            if (entry.first == key) return true;
    }
    return false;
}

std::string PlistValue::textOr(std::string_view key, std::string fallback) const {
    const std::string* s = (*this)[key].text();
    // A stored empty text is returned as it is, not replaced by the fallback.
    return s ? *s : std::move(fallback);
}

}  // namespace platform
