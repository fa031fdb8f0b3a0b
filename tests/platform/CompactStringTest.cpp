/*
 * Checks that CompactString can stand in for std::string and that InternedName maps equal text to
 * equal values.
 */
#include "platform/CompactString.h"
#include "platform/InternedName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::CompactString;
using platform::InternedName;

TEST(CompactString, ReadsLikeAString) {
    CompactString s;
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s, "");
    EXPECT_STREQ(s.c_str(), "");
    // Twelve bytes, the last of which is no valid UTF-8, so sizes and positions count bytes.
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
    // Assigning empty text must leave no storage held, even after longer contents.
    EXPECT_EQ(s.allocatedBytes(), 0u);
}

TEST(InternedName, SameTextSameValue) {
    InternedName a("NSFolder"), b(std::string("NSFolder")), c("iTunes"), none;
    // One byte cannot hold the text or a pointer to it, and it tells at most 256 names apart.
    EXPECT_EQ(sizeof(InternedName), 1u);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.str(), "NSFolder");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.str(), "");
    const std::string& ref = c;
    EXPECT_EQ(ref, "iTunes");
}
