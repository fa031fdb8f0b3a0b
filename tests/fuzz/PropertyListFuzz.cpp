// Any bytes as a property list: reading never crashes, and whatever reads can be written
// and read back (the binary form to the same value).
#include "FuzzFiles.h"
#include "platform/PropertyList.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

using platform::PlistValue;
using platform::PropertyList;

namespace {

// Keys are compared within one dictionary only: a key "a" whose value is a dictionary with its own
// "a" is no repeat. The search goes down through dictionaries and arrays and stops at the first
// repeat.
bool hasRepeatedKeys(const PlistValue& v) {
    if (const auto* dict = v.dictionary()) {
        std::set<std::string> keys;
        for (const auto& [k, child] : *dict)
            if (!keys.insert(k).second || hasRepeatedKeys(child)) return true;
    } else if (const auto* array = v.array()) {
        for (const PlistValue& child : *array)
            if (hasRepeatedKeys(child)) return true;
    }
    return false;
}

bool same(const PlistValue& a, const PlistValue& b) {
    // The kinds must match first, since the accessors dereferenced below are those of that one
    // kind. An integer 1 and a real 1.0 therefore differ.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case PlistValue::Kind::Dictionary: {
        // Entries are compared by position, so the same pairs in another order count as different.
        const auto &x = *a.dictionary(), &y = *b.dictionary();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].first != y[i].first || !same(x[i].second, y[i].second)) return false;
        return true;
    }
    case PlistValue::Kind::Array: {
        const auto &x = *a.array(), &y = *b.array();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i])) return false;
        return true;
    }
    case PlistValue::Kind::Text: return *a.text() == *b.text();
    case PlistValue::Kind::Integer: return *a.integer() == *b.integer();
    case PlistValue::Kind::Real: {
        const double x = *a.real(), y = *b.real();
        // NaN never equals itself, so two NaNs are accepted explicitly.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case PlistValue::Kind::Boolean: return *a.boolean() == *b.boolean();
    case PlistValue::Kind::Date: {
        // The library keeps seconds in a double: a microsecond may get lost on the way.
        auto diff = std::chrono::duration_cast<std::chrono::microseconds>(*a.date() - *b.date()).count();
        return diff >= -1 && diff <= 1;
    }
    case PlistValue::Kind::Data: return *a.data() == *b.data();
    case PlistValue::Kind::None: return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
#ifdef DUSTPAN_FUZZ_BINARY_PLIST
    // Input without the binary signature gets it in front, so the bytes "abc" become "bplist00abc"
    // and reach the binary reader. An input shorter than eight bytes compares as different and is
    // prefixed too.
    if (bytes.compare(0, 8, "bplist00") != 0) bytes.insert(0, "bplist00");
#endif
    platform::PlistResult read = PropertyList::parse(bytes);
    if (!read.ok()) {
        if (!read.value.isNone()) fuzzsupport::fail("an error came with a value");
        return 0;
    }
    // An empty string means the value has no binary form, which is not a failure.
    if (const std::string binary = PropertyList::toBinary(read.value); !binary.empty()) {
        platform::PlistResult again = PropertyList::parse(binary);
        if (!again.ok()) fuzzsupport::fail("the binary form written does not read back");
        // Values with repeated keys must still read back, but are excused from being equal.
        if (!hasRepeatedKeys(read.value) && !same(read.value, again.value))
            fuzzsupport::fail("the binary form reads back as another value");
    }
    if (const std::string xml = PropertyList::toXml(read.value); !xml.empty()) {
        // The XML form only has to parse; its value is not compared.
        if (!PropertyList::parse(xml).ok()) fuzzsupport::fail("the XML form written does not read back");
    }
    return 0;
}
