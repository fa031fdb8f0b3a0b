/*
 * Covers two compact text types by comparing them with ordinary strings: one that owns its bytes
 * or reads them from its owner's storage, and one whose equal texts share a one-byte value.
 */
#include "platform/CompactString.h"
#include "platform/InternedName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

using platform::CompactString;
using platform::InternedName;

TEST(CompactString, ReadsLikeAString) {
    CompactString s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s, "");
    EXPECT_STREQ(s.c_str(), "");
    // Eight bytes up to the last slash, three for "a b" and one for 0xff make 12. The last is not
    // valid UTF-8, so it shows that bytes are kept untouched.
    s = std::string("/home/u/a b\xff");
    EXPECT_EQ(s.size(), 12u);
    EXPECT_EQ(s, std::string("/home/u/a b\xff"));
    EXPECT_EQ(s.rfind('/'), 7u);
    EXPECT_EQ(s.substr(8), "a b\xff");
    EXPECT_TRUE(s.starts_with("/home"));
    EXPECT_EQ(s + "/x", "/home/u/a b\xff/x");
    EXPECT_EQ("x:" + s, "x:/home/u/a b\xff");
    std::string copy = s;
    EXPECT_EQ(copy, s.str());
    std::set<std::string> set;
    set.insert(s);
    EXPECT_EQ(set.count(copy), 1u);
    CompactString other = s;
    EXPECT_EQ(other, s);
    CompactString moved = std::move(other);
    EXPECT_EQ(moved, s);
    EXPECT_LT(CompactString("/a"), CompactString("/b"));
    s = s.substr(0, 5);  // from its own bytes
    EXPECT_EQ(s, "/home");
    s = "";
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.allocatedBytes(), 0u);
}

// A text placed in its owner's storage is read from there, never freed, and copied by a
// move out of it, so nothing points into the owner once the owner is gone.
TEST(CompactString, PlacedTextStaysWithItsStorage) {
    const std::string path = "/home/u/a rather long path/with a name.txt";
    ASSERT_EQ(CompactString::placedBytes(""), 0u);
    // An even size keeps a text placed directly after another at an even address.
    ASSERT_EQ(CompactString::placedBytes("ab") % 2, 0u);
    auto storage = std::make_unique<char[]>(CompactString::placedBytes(path) + 2);
    auto placed = std::make_unique<CompactString>();
    placed->place(storage.get(), path);
    EXPECT_EQ(*placed, path);
    EXPECT_STREQ(placed->c_str(), path.c_str());
    EXPECT_EQ(placed->allocatedBytes(), CompactString::placedBytes(path));

    // Two moves and a copy leave the placed text in turn; each must end up with bytes of its own,
    // and the source stays readable.
    CompactString moved = std::move(*placed);
    CompactString assigned;
    assigned = std::move(*placed);
    CompactString copied = *placed;
    EXPECT_EQ(*placed, path) << "a move out of placed text copies it";
    *placed = "/elsewhere";  // no free of the placed bytes
    EXPECT_EQ(*placed, "/elsewhere");
    placed.reset();
    // The storage is overwritten before it is freed, so a copy that still pointed into it would
    // read x's rather than the old text left in memory.
    std::memset(storage.get(), 'x', CompactString::placedBytes(path));
    storage.reset();
    EXPECT_EQ(moved, path);
    EXPECT_EQ(assigned, path);
    EXPECT_EQ(copied, path);
}

TEST(InternedName, SameTextSameValue) {
    InternedName a("NSFolder"), b(std::string("NSFolder")), c("iTunes"), none;
    // One byte can tell at most 256 different values apart, the empty name included.
    EXPECT_EQ(sizeof(InternedName), 1u);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.str(), "NSFolder");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.str(), "");
    const std::string& ref = c;
    EXPECT_EQ(ref, "iTunes");
}
