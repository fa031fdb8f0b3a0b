/*
 * Checks the conversion between absolute paths and file URLs in both directions. Two tables fix
 * the exact result of each direction, including the URLs that must be refused. A round trip then
 * shows that any path bytes survive encoding and decoding unchanged.
 */
#include "platform/FileUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::FileUrl;

namespace {

struct ToPathCase {
    // A std::string rather than a literal pointer, so that the row with a raw NUL keeps its full
    // length of 11.
    std::string url;
    // Without a value the URL must be refused.
    std::optional<std::string> path;
};

TEST(FileUrl, ToPathDecodes) {
    // Escapes decode to raw bytes in either hex case, valid UTF-8 or not, and "+" stays a plus
    // sign. An unescaped "#" or "?" ends the path.
    const ToPathCase cases[] = {
        {"file:///a%20b/c", "/a b/c"},
        {"file://localhost/x", "/x"},
        {"file:///", "/"},
        {"file:///dir/", "/dir/"},
        {"file:///caf%C3%A9", "/caf\xc3\xa9"},
        {"file:///caf%c3%a9", "/caf\xc3\xa9"},
        {"file:///%FF%FE%80", "/\xff\xfe\x80"},
        {"file:///100%25", "/100%"},
        {"file:///a%23b", "/a#b"},
        {"file:///a%3Fb", "/a?b"},
        {"file:///a#fragment", "/a"},
        {"file:///a?query", "/a"},
        {"file:///a+b=c;d", "/a+b=c;d"},
        // Not file URLs, not absolute, or malformed.
        {"", std::nullopt},
        {"/a/b", std::nullopt},
        {"a/b", std::nullopt},
        {"http:///a", std::nullopt},
        {"file:", std::nullopt},
        {"file://", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file://relative/path", std::nullopt},
        {"file://localhostevil/x", std::nullopt},
        {"file:relative", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {std::string("file:///a\0b", 11), std::nullopt},  // a raw NUL would cut the path short
        {"file:///%G1", std::nullopt},
        {"file:///%1G", std::nullopt},
        {"file:///%2", std::nullopt},
        {"file:///a%", std::nullopt},
        {"file:///%%41", std::nullopt},
    };
    for (const ToPathCase& c : cases) EXPECT_EQ(FileUrl::toPath(c.url), c.path) << '"' << c.url << '"';
}

struct FromPathCase {
    std::string path;
    const char* url;
};

TEST(FileUrl, FromPathEncodes) {
    // "#", "?" and "%" must be escaped, or decoding would take them for a fragment, a query or an
    // escape. Slashes stay as separators.
    const FromPathCase cases[] = {
        {"/a b/c", "file:///a%20b/c"},
        {"/", "file:///"},
        {"/dir/", "file:///dir/"},
        {"/a#b", "file:///a%23b"},
        {"/100%", "file:///100%25"},
        {"/a?b", "file:///a%3Fb"},
        {"/caf\xc3\xa9", "file:///caf%C3%A9"},
        {"/\xff\x01", "file:///%FF%01"},
        {"/a\\b\"c<d>", "file:///a%5Cb%22c%3Cd%3E"},
        {"/keep-._~!$&'()*+,;=:@", "file:///keep-._~!$&'()*+,;=:@"},
    };
    for (const FromPathCase& c : cases) EXPECT_EQ(FileUrl::fromPath(c.path), c.url) << c.path;
}

TEST(FileUrl, EveryByteRoundTripsExactly) {
    // A name with every byte but NUL and "/", including ones that are no valid UTF-8.
    std::string name;
    // b is an int because a byte-sized counter could never reach 256. The name ends up with 254
    // bytes.
    for (int b = 1; b < 256; ++b)
        if (b != '/') name.push_back(static_cast<char>(b));
    const std::string paths[] = {
        "/" + name,
        "/home/u/\xc3\x28 invalid/\xed\xa0\x80 surrogate/\xf8\x88\x80\x80\x80 overlong",
        "/with space/#hash/%percent/%41 not an escape/?question",
        "/trailing/",
    };
    for (const std::string& path : paths) {
        std::string url = FileUrl::fromPath(path);
        // Read as unsigned char, since bytes from 0x80 up would be negative in a signed char. The
        // range is printable ASCII without the space.
        for (unsigned char c : url) EXPECT_TRUE(c > 0x20 && c < 0x7f) << "raw byte " << int(c) << " in " << url;
        // The literal "%41" in a path must come back as those three characters, not as "A", so its
        // percent sign has to be escaped.
        EXPECT_EQ(FileUrl::toPath(url), path) << url;
    }
}

}  // namespace
