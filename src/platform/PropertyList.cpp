#include "platform/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <plist/plist.h>
#include <string_view>
#include <sys/stat.h>
#include <unicode/ustring.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kReferenceDateUnix = 978307200;

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// Nesting deeper than this is refused: a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;
// The binary form can refer to one object from many places and the library copies it at
// each, so a small file can stand for an enormous tree; more nodes than this are refused.
constexpr std::uint64_t kMaxBinaryNodes = std::uint64_t{1} << 21;

const std::string kMalformed = "malformed property list";
const std::string kTooDeep = "property list nested too deeply";

// The library reads and writes reals with strtod and printf, which follow the locale the
// application set; numbers in property lists always use a point.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(cLocale() ? ::uselocale(cLocale()) : nullptr) {}
    ~ScopedCLocale() {
        if (previous_) ::uselocale(previous_);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
        return c;
    }
    locale_t previous_;
};

// XML never allows a NUL byte, yet the library keeps one inside a key or a text and then
// asserts when it is read. Its nesting is counted here too, before the library builds it.
std::string checkXml(std::string_view xml) {
    if (xml.find('\0') != std::string_view::npos) return kMalformed;
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        std::string_view rest = xml.substr(at + 1);
        if (rest.starts_with("!--") || rest.starts_with("![CDATA[")) {
            std::size_t end = xml.find(rest.starts_with("!--") ? "-->" : "]]>", at);
            if (end == std::string_view::npos) return {};
            at = end;
            continue;
        }
        const bool closing = rest.starts_with('/');
        if (closing) rest.remove_prefix(1);
        std::string_view name = rest.substr(0, rest.find_first_of(" \t\r\n/>"));
        if (name != "array" && name != "dict") continue;
        std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) return {};
        if (xml[end - 1] == '/') continue;  // an empty element
        if (closing) --depth;
        else if (++depth > kMaxDepth) return kTooDeep;
    }
    return {};
}

std::uint64_t bigEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// A walk over a binary property list's object table before the library parses it: the
// library recurses once per level and copies shared objects, so the nesting, cycles and
// the size of the tree are checked here, with a bounded stack. Texts holding a NUL are
// refused as well (the library asserts on them).
class BinaryCheck {
public:
    explicit BinaryCheck(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

    std::string run() {
        if (size_ < 8 + 32) return kMalformed;
        const unsigned char* trailer = data_ + size_ - 32;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objects_ = bigEndian(trailer + 8, 8);
        const std::uint64_t root = bigEndian(trailer + 16, 8);
        tableAt_ = bigEndian(trailer + 24, 8);
        end_ = size_ - 32;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return kMalformed;
        if (objects_ == 0 || root >= objects_ || tableAt_ < 8 || tableAt_ > end_) return kMalformed;
        if (objects_ > (end_ - tableAt_) / offsetSize_) return kMalformed;

        state_.assign(objects_, 0);
        nodes_.assign(objects_, 0);
        depth_.assign(objects_, 0);

        std::vector<Frame> stack;
        Frame first;
        if (std::string e = open(root, first); !e.empty()) return e;
        if (first.count == 0) return {};
        stack.push_back(first);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.count) {
                const std::uint64_t child = bigEndian(data_ + top.refsAt + top.next * refSize_, refSize_);
                ++top.next;
                if (child >= objects_) return kMalformed;
                if (state_[child] == kOpen) return kMalformed;  // a cycle
                if (state_[child] == kDone) {
                    add(top, child);
                    continue;
                }
                Frame frame;
                if (std::string e = open(child, frame); !e.empty()) return e;
                if (frame.count == 0) {
                    finishLeaf(child);
                    add(top, child);
                    continue;
                }
                if (stack.size() >= static_cast<std::size_t>(kMaxDepth)) return kTooDeep;
                stack.push_back(frame);
                continue;
            }
            const Frame done = top;
            stack.pop_back();
            state_[done.index] = kDone;
            nodes_[done.index] = static_cast<std::uint32_t>(std::min(done.nodes, kMaxBinaryNodes + 1));
            depth_[done.index] = static_cast<std::uint16_t>(done.depth + 1);
            // A finished object can be met again below another deep path: its own depth counts.
            if (depth_[done.index] > kMaxDepth) return kTooDeep;
            if (done.nodes > kMaxBinaryNodes) return "property list too large";
            if (!stack.empty()) add(stack.back(), done.index);
        }
        return {};
    }

private:
    static constexpr std::uint8_t kOpen = 1, kDone = 2;

    struct Frame {
        std::uint64_t index = 0;
        std::uint64_t refsAt = 0;
        std::uint64_t count = 0;  // references to follow; 0 for a leaf
        std::uint64_t next = 0;
        std::uint64_t nodes = 1;
        std::uint16_t depth = 0;  // deepest child
    };

    void add(Frame& parent, std::uint64_t child) {
        parent.nodes = std::min(parent.nodes + nodes_[child], kMaxBinaryNodes + 1);
        parent.depth = std::max(parent.depth, depth_[child]);
    }

    void finishLeaf(std::uint64_t index) {
        state_[index] = kDone;
        nodes_[index] = 1;
        depth_[index] = 0;
    }

    // Reads the object's marker and length; a container gets the place of its references.
    std::string open(std::uint64_t index, Frame& frame) {
        frame.index = index;
        const std::uint64_t offset = bigEndian(data_ + tableAt_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= end_) return kMalformed;
        const unsigned type = data_[offset] >> 4;
        std::uint64_t length = data_[offset] & 0xf;
        std::uint64_t at = offset + 1;
        const bool sized = type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7 || type == 0xa ||
                           type == 0xb || type == 0xc || type == 0xd;
        if (sized && length == 0xf) {
            if (at >= end_ || data_[at] >> 4 != 0x1) return kMalformed;
            const std::size_t n = std::size_t{1} << (data_[at] & 0xf);
            if (n > 8 || at + 1 + n > end_) return kMalformed;
            length = bigEndian(data_ + at + 1, n);
            at += 1 + n;
        }
        const std::uint64_t room = end_ - at;
        switch (type) {
        case 0x5:
        case 0x7:
            if (length > room) return kMalformed;
            if (std::memchr(data_ + at, 0, length)) return kMalformed;
            break;
        case 0x6:
            if (length > room / 2) return kMalformed;
            for (std::uint64_t k = 0; k < length; ++k)
                if (data_[at + 2 * k] == 0 && data_[at + 2 * k + 1] == 0) return kMalformed;
            break;
        case 0xa:
        case 0xb:
        case 0xc:
        case 0xd: {
            const std::uint64_t refs = type == 0xd ? length * 2 : length;
            if (length > room || refs > room / refSize_) return kMalformed;
            frame.refsAt = at;
            frame.count = refs;
            state_[index] = kOpen;
            break;
        }
        default:
            break;
        }
        return {};
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t objects_ = 0, tableAt_ = 0, end_ = 0;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint32_t> nodes_;
    std::vector<std::uint16_t> depth_;
};

// A key or a text with a NUL inside is a malformed file.
bool textOf(plist_t node, std::string& out) {
    uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    if (!s) return false;
    if (std::memchr(s, 0, length)) return false;
    out.assign(s, length);
    return true;
}

// The library gives the whole seconds (truncated) and the fraction's magnitude, and marks a
// value it could not convert (not a number, or beyond 32 bits of seconds) with INT32_MIN.
bool dateOf(plist_t node, PlistDate& out) {
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    if (sec == INT32_MIN || usec < 0 || usec >= 1000000) return false;
    std::int64_t fraction = sec < 0 ? -std::int64_t{usec} : std::int64_t{usec};
    auto since = std::chrono::seconds(kReferenceDateUnix + sec) + std::chrono::microseconds(fraction);
    out = PlistDate(std::chrono::duration_cast<PlistDate::duration>(since));
    return true;
}

bool convert(plist_t node, PlistValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        PlistDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return false;
        std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
        for (;;) {
            plist_t value = nullptr;
            // Without a key pointer the library hands over the value only; the key is read
            // from its own node, whose NULs the checks before parsing have ruled out.
            plist_dict_next_item(node, it, nullptr, &value);
            if (!value) break;
            plist_t keyNode = plist_dict_item_get_key(value);
            if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) return false;
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            std::string name = key ? key : "";
            std::free(key);
            PlistValue converted;
            if (!convert(value, converted, depth + 1)) return false;
            dict.emplace_back(std::move(name), std::move(converted));
        }
        out = PlistValue(std::move(dict));
        return true;
    }
    case PLIST_ARRAY: {
        PlistArray array;
        uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            PlistValue converted;
            if (!convert(plist_array_get_item(node, i), converted, depth + 1)) return false;
            array.push_back(std::move(converted));
        }
        out = PlistValue(std::move(array));
        return true;
    }
    case PLIST_STRING: {
        std::string s;
        if (!textOf(node, s)) return false;
        out = PlistValue(std::move(s));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = PlistValue(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Negative integers are stored two's-complement.
        out = PlistValue(static_cast<std::int64_t>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = PlistValue(d);
        return true;
    }
    case PLIST_DATE: {
        PlistDate date;
        if (!dateOf(node, date)) return false;
        out = PlistValue(date);
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        out = PlistValue(bytes ? PlistData(begin, begin + length) : PlistData());
        return true;
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        out = PlistValue(static_cast<std::int64_t>(u));
        return true;
    }
    default:
        return false;
    }
}

// What the writers can't write: a text or key with a NUL (the library takes C strings),
// and for the binary form one that is no valid UTF-8 (it would be written as UTF-16).
bool writable(std::string_view text, bool binary) {
    if (text.find('\0') != std::string_view::npos) return false;
    if (!binary) return true;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(status);
}

// The library's tree of the value, or null when some part of it can't be written.
plist_t build(const PlistValue& value, bool binary) {
    switch (value.kind()) {
    case PlistValue::Kind::Dictionary: {
        PlistHandle dict(plist_new_dict());
        for (const auto& [k, v] : *value.dictionary()) {
            if (v.isNone()) continue;
            if (!writable(k, binary)) return nullptr;
            plist_t item = build(v, binary);
            if (!item) return nullptr;
            plist_dict_set_item(dict.get(), k.c_str(), item);
        }
        return dict.release();
    }
    case PlistValue::Kind::Array: {
        PlistHandle array(plist_new_array());
        for (const auto& v : *value.array()) {
            if (v.isNone()) continue;
            plist_t item = build(v, binary);
            if (!item) return nullptr;
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case PlistValue::Kind::Text:
        if (!writable(*value.text(), binary)) return nullptr;
        return plist_new_string(value.text()->c_str());
    case PlistValue::Kind::Integer:
        return plist_new_uint(static_cast<uint64_t>(*value.integer()));
    case PlistValue::Kind::Real:
        return plist_new_real(*value.real());
    case PlistValue::Kind::Boolean:
        return plist_new_bool(*value.boolean() ? 1 : 0);
    case PlistValue::Kind::Date: {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(value.date()->time_since_epoch()).count();
        std::int64_t rel = us - kReferenceDateUnix * 1000000;
        std::int64_t sec = rel / 1000000, usec = rel % 1000000;
        if (usec < 0) {
            usec += 1000000;
            sec -= 1;
        }
        if (sec <= INT32_MIN || sec > INT32_MAX) return nullptr;
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec));
    }
    case PlistValue::Kind::Data: {
        const PlistData& d = *value.data();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case PlistValue::Kind::None:
        break;
    }
    return nullptr;
}

}  // namespace

PlistResult PropertyList::parse(const std::string& bytes) {
    if (bytes.empty()) return {{}, "empty property list"};
    if (bytes.size() > 0xffffffffu) return {{}, "property list too large"};
    plist_t root = nullptr;
    auto length = static_cast<uint32_t>(bytes.size());
    const bool binary = plist_is_binary(bytes.data(), length);
    if (std::string e = binary ? BinaryCheck(bytes).run() : checkXml(bytes); !e.empty()) return {{}, e};
    {
        ScopedCLocale c;
        if (binary)
            plist_from_bin(bytes.data(), length, &root);
        else
            plist_from_xml(bytes.data(), length, &root);
    }
    if (!root) return {{}, kMalformed};
    PlistHandle handle(root);
    PlistValue value;
    if (!convert(root, value, 0)) return {{}, "unsupported, malformed or too deeply nested property list"};
    return {std::move(value), {}};
}

bool PropertyList::readBytes(const std::string& path, std::string& bytes, std::string& error, std::size_t maxSize) {
    // O_NONBLOCK: a FIFO in place of the file must not hang the reader; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        ::close(fd);
        error = path + " is larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

PlistResult PropertyList::readFile(const std::string& path, std::size_t maxSize) {
    std::string bytes;
    std::string error;
    if (!readBytes(path, bytes, error, maxSize)) return {{}, error};
    PlistResult result = parse(bytes);
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

std::string PropertyList::toXml(const PlistValue& value) {
    PlistHandle root(build(value, false));
    if (!root) return {};
    char* xml = nullptr;
    uint32_t length = 0;
    {
        ScopedCLocale c;
        plist_to_xml(root.get(), &xml, &length);
    }
    std::string out(xml ? xml : "", length);
    plist_to_xml_free(xml);
    return out;
}

std::string PropertyList::toBinary(const PlistValue& value) {
    PlistHandle root(build(value, true));
    if (!root) return {};
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    std::string out(bin ? bin : "", length);
    plist_to_bin_free(bin);
    return out;
}

}  // namespace platform
