#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// An owned byte string in one pointer: a node keeps its name and path in it, so a leaf costs
// eight bytes for each where std::string costs 32. Reads like a const std::string; converts to
// one where a std::string is wanted. The text is either a heap block of its own or placed in
// storage its owner keeps alive (a node's own allocation); a placed text is never freed here,
// and a move out of it copies.
class CompactString {
public:
    using size_type = std::size_t;
    using const_iterator = const char*;
    static constexpr size_type npos = std::string::npos;

    CompactString() = default;
    explicit CompactString(std::string_view text) { assign(text); }
    explicit CompactString(const char* text) { assign(std::string_view(text ? text : "")); }
    CompactString(const CompactString& other) { assign(other.view()); }
    CompactString(CompactString&& other) { *this = std::move(other); }
    ~CompactString();

    CompactString& operator=(const CompactString& other);
    CompactString& operator=(CompactString&& other);
    CompactString& operator=(std::string_view text);
    CompactString& operator=(const std::string& text) { return *this = std::string_view(text); }
    CompactString& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
    void assign(std::string_view text);
    void clear();

    // The bytes place() takes for text: its length, the bytes and a NUL, rounded up to an
    // even count (0 for an empty text).
    static std::size_t placedBytes(std::string_view text);
    // Holds text in storage of placedBytes(text) bytes at an even address, which must outlive
    // this string and is not freed by it.
    void place(char* storage, std::string_view text);

    size_type size() const {
        std::uint32_t n = 0;
        if (block_) std::memcpy(&n, base(), kHeader);
        return n;
    }
    size_type length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* data() const { return block_ ? base() + kHeader : ""; }
    const char* c_str() const { return data(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    char operator[](size_type i) const { return data()[i]; }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }

    // The bytes that hold the text: its heap block with the allocator's own header, or the
    // placed bytes (for measuring).
    std::size_t allocatedBytes() const;

    std::string_view view() const { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    // Costs nothing but borrows this string's block; the std::string conversion below makes a copy
    // that lives on its own.
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    size_type find(std::string_view s, size_type pos = 0) const { return view().find(s, pos); }
    size_type find(char c, size_type pos = 0) const { return view().find(c, pos); }
    size_type rfind(std::string_view s, size_type pos = npos) const { return view().rfind(s, pos); }
    size_type rfind(char c, size_type pos = npos) const { return view().rfind(c, pos); }
    size_type find_last_of(std::string_view s, size_type pos = npos) const { return view().find_last_of(s, pos); }
    size_type find_first_of(std::string_view s, size_type pos = 0) const { return view().find_first_of(s, pos); }
    bool starts_with(std::string_view s) const { return view().starts_with(s); }
    bool ends_with(std::string_view s) const { return view().ends_with(s); }
    int compare(std::string_view s) const { return view().compare(s); }
    int compare(size_type pos, size_type n, std::string_view s) const { return view().compare(pos, n, s); }
    // Returns an owned copy. A pos beyond size() throws std::out_of_range, and n is cut to what is
    // left: substr(2, 10) of "abcd" gives "cd".
    std::string substr(size_type pos = 0, size_type n = npos) const { return std::string(view().substr(pos, n)); }

    // C++20 derives != and the swapped operand order from these, so "x" == s works without further
    // overloads.
    friend bool operator==(const CompactString& a, const CompactString& b) { return a.view() == b.view(); }
    friend bool operator==(const CompactString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CompactString& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const CompactString& a, const char* b) { return a.view() == b; }
    // Orders by bytes taken as unsigned, and a prefix comes before the longer text: "/a", then
    // "/a-b", then "/a/b", because '-' is below '/'.
    friend std::strong_ordering operator<=>(const CompactString& a, const CompactString& b) { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const CompactString& a, std::string_view b) { return a.view() <=> b; }
    friend std::strong_ordering operator<=>(const CompactString& a, const std::string& b) {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const CompactString& a, const char* b) { return a.view() <=> b; }

    // Joining gives a std::string, so a chain such as path + "/" + name goes on in std::string and
    // no CompactString is built on the way.
    friend std::string operator+(const CompactString& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const CompactString& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(const CompactString& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const CompactString& a, char b) { return a.str() + b; }
    friend std::string operator+(const std::string& a, const CompactString& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const CompactString& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& os, const CompactString& s) { return os << s.view(); }

private:
    static constexpr std::size_t kHeader = sizeof(std::uint32_t);
    static constexpr std::uintptr_t kPlaced = 1;  // tag in the pointer's lowest bit

    bool placed() const { return (reinterpret_cast<std::uintptr_t>(block_) & kPlaced) != 0; }
    const char* base() const {
        return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(block_) & ~kPlaced);
    }
    void release();
    static std::uint32_t fitted(std::string_view text);  // the bytes of text that are kept

    char* block_ = nullptr;  // size, then the bytes and a NUL; null when empty
};

}  // namespace platform
