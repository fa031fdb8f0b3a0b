#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// A short text that many values share (a picture name, a MIME type), kept once for the
// whole process: the value itself is one byte, for up to 255 texts (past them a name reads
// as empty). Reads as a const std::string.
class InternedName {
public:
    InternedName() = default;
    InternedName(std::string_view text);  // NOLINT: a name is made from a text
    InternedName(const std::string& text) : InternedName(std::string_view(text)) {}
    InternedName(const char* text) : InternedName(std::string_view(text ? text : "")) {}

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    bool empty() const { return id_ == 0; }
    std::size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(InternedName a, InternedName b) { return a.id_ == b.id_; }
    friend bool operator==(InternedName a, std::string_view b) { return a.str() == b; }
    friend bool operator==(InternedName a, const char* b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& os, InternedName n) { return os << n.str(); }

private:
    std::uint8_t id_ = 0;  // 0 is the empty text
};

}  // namespace platform
