/*
 * Checks that the pictures named by the module table have a file and can be rasterised, and that
 * unknown or path-like names give neither a path nor an icon. No fixture is installed, so the
 * current bundle root is searched.
 */
#include "engine/ModuleInfo.h"
#include "look/NamedImage.h"

#include <gtest/gtest.h>
#include <set>

using look::NamedImage;

namespace {

// Every picture the system asks for by name is in the bundle and can be drawn.
TEST(NamedImage, BundleHoldsEveryNamedPicture) {
    // A set, so a picture shared by several modules, features or categories is checked once.
    std::set<std::string> names = {"CPU", "Memory", "Disk", "Status", "iTunes"};
    for (int n = 1; n <= 5; ++n) names.insert("Battery-" + std::to_string(n));
    for (const engine::Module& module : engine::ModuleInfo::modules()) {
        names.insert(module.image);
        names.insert(module.image + "_Overview");
        names.insert(module.image + "_Review");
        for (const engine::Feature& feature : module.features) names.insert(feature.image);
        for (const engine::Category& category : module.categories) names.insert(category.image);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(NamedImage::path(name).has_value());
        QIcon icon = NamedImage::icon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(QSize(60, 60)).isNull());
    }
}

TEST(NamedImage, UnknownOrPathLikeNamesFindNothing) {
    // A name with its extension counts as unknown, although "CPU" alone is found by the test
    // above.
    for (const char* name : {"", "NoSuchPicture", "../Info", "images/CPU", ".hidden", "CPU.svg"}) {
        EXPECT_FALSE(NamedImage::path(name).has_value()) << name;
        EXPECT_TRUE(NamedImage::icon(name).isNull()) << name;
    }
}

}  // namespace
