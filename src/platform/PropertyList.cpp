#include "platform/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool convert(plist_t node, PlistValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        PlistDictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return false;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            PlistValue converted;
            bool good = convert(value, converted, depth + 1);
            if (good) dict.emplace_back(key ? key : "", std::move(converted));
            free(key);
            if (!good) {
                free(it);
                return false;
            }
        }
        free(it);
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
        char* s = nullptr;
        plist_get_string_val(node, &s);
        out = PlistValue(std::string(s ? s : ""));
        free(s);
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
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist gives the fraction's magnitude; before the epoch it counts back from sec.
        if (sec < 0) usec = -usec;
        auto since = std::chrono::seconds(kReferenceDateUnix + sec) + std::chrono::microseconds(usec);
        out = PlistValue(PlistDate(std::chrono::duration_cast<PlistDate::duration>(since)));
        return true;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        PlistData data(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        free(bytes);
        out = PlistValue(std::move(data));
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

plist_t build(const PlistValue& value) {
    switch (value.kind()) {
    case PlistValue::Kind::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [k, v] : *value.dictionary()) {
            if (plist_t item = build(v)) plist_dict_set_item(dict, k.c_str(), item);
        }
        return dict;
    }
    case PlistValue::Kind::Array: {
        plist_t array = plist_new_array();
        for (const auto& v : *value.array()) {
            if (plist_t item = build(v)) plist_array_append_item(array, item);
        }
        return array;
    }
    case PlistValue::Kind::Text:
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
    if (plist_is_binary(bytes.data(), length))
        plist_from_bin(bytes.data(), length, &root);
    else
        plist_from_xml(bytes.data(), length, &root);
    if (!root) return {{}, "malformed property list"};
    PlistHandle handle(root);
    PlistValue value;
    if (!convert(root, value, 0)) return {{}, "unsupported or too deeply nested property list"};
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
    PlistHandle root(build(value));
    if (!root) return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string out(xml ? xml : "", length);
    plist_to_xml_free(xml);
    return out;
}

std::string PropertyList::toBinary(const PlistValue& value) {
    PlistHandle root(build(value));
    if (!root) return {};
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    std::string out(bin ? bin : "", length);
    plist_to_bin_free(bin);
    return out;
}

}  // namespace platform
