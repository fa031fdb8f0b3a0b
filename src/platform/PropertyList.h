#pragma once

#include "PlistValue.h"

#include <cstddef>
#include <string>

namespace platform {

// The outcome of reading a property list: a value, or an error text saying why not.
struct PlistResult {
    PlistValue value;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// Reads property lists (XML or binary) with libplist. Files larger than the cap are refused,
// so a huge or hostile file can't exhaust memory.
class PropertyList {
public:
    static constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;

    static PlistResult readFile(const std::string& path, std::size_t maxSize = kMaxFileSize);
    // The file's bytes as readFile takes them (a regular file within the cap), or false with
    // `error` saying why not.
    static bool readBytes(const std::string& path, std::string& bytes, std::string& error,
                          std::size_t maxSize = kMaxFileSize);
    static PlistResult parse(const std::string& bytes);

    // Writers, used by tests and tools to make fixtures.
    static std::string toXml(const PlistValue& value);
    static std::string toBinary(const PlistValue& value);
};

}  // namespace platform
