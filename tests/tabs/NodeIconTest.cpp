#include "tabs/NodeIcon.h"

#include <QIcon>
#include <gtest/gtest.h>

using platform::Icon;
using tabs::NodeIcon;

namespace {

// Every picture value a scan can leave on a node turns into a picture, with or without an
// icon theme on the desktop.
TEST(NodeIcon, EveryEngineValueResolves) {
    for (const char* theme : {"", "hicolor", "no-such-theme"}) {
        QIcon::setThemeName(theme);
        NodeIcon::clearCache();
        const std::pair<Icon, const char*> cases[] = {
            {Icon::folder(), "Pictures"},         {Icon::file(), "report.pdf"},   {Icon::file(), "Makefile"},
            {Icon::file(), "no-suffix"},          {Icon::file(), ".hidden"},      {Icon::file("text/plain"), "a.txt"},
            {Icon::file("no/such-type"), "a.q"},  {Icon::named("NSFolder"), "x"}, {Icon::named("iTunes"), "Backup"},
            {Icon::named("NotInTheBundle"), "x"},
        };
        for (const auto& [value, name] : cases)
            EXPECT_FALSE(NodeIcon::icon(value, name).pixmap(24, 24).isNull()) << theme << " " << name;
    }
    EXPECT_TRUE(NodeIcon::icon(Icon{}, "x").isNull());  // a node built without a picture shows none
    EXPECT_TRUE(NodeIcon::named("NotInTheBundle").isNull());
    QIcon::setThemeName("");
}

TEST(NodeIcon, CachedPerKind) {
    NodeIcon::clearCache();
    const QIcon a = NodeIcon::icon(Icon::file(), "a.PDF");
    const QIcon b = NodeIcon::icon(Icon::file(), "other.pdf");
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(NodeIcon::icon(Icon::folder(), "x").cacheKey(), NodeIcon::icon(Icon::folder(), "y").cacheKey());
}

}  // namespace
