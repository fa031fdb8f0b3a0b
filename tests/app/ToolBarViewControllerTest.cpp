/*
 * Tests follow a link setting from its text to an opened page. LinkAction::address turns the
 * setting into a URL or into nothing; the toolbar's buttons act on it, and UrlRecorder keeps what
 * a click opened for comparison. Where a test changes a setting, it does so through BundleCopy,
 * before the toolbar or the lookup that reads it. The last test checks the help page itself
 * against the module catalogue and the files beside it.
 */
#include "guisupport/BundleCopy.h"
#include "guisupport/UrlRecorder.h"

#include "app/LinkAction.h"
#include "app/ToolBarViewController.h"
#include "engine/ModuleInfo.h"
#include "look/SettingInfo.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The path is built from the bundle root at each call, so it follows whatever root is in force at
// that moment.
QString helpPage() { return QString::fromStdString(platform::Bundle::root()) + QStringLiteral("/help/index.html"); }

TEST(HelpLink, TheShippedLinkNamesOurPageAndTheHelpButtonOpensItThroughTheUrlHandler) {
    EXPECT_EQ(look::SettingInfo::valueOf("help_link"), "help/index.html");
    ASSERT_TRUE(QFileInfo(helpPage()).isFile());
    EXPECT_EQ(app::LinkAction::address("help_link"), QUrl::fromLocalFile(helpPage()));

    guitest::UrlRecorder opened;
    app::ToolBarViewController toolbar;
    toolbar.view();
    ASSERT_TRUE(toolbar.helpBTN);
    // The click prints its outcome, so standard output is captured around it. The comparison is
    // exact, newline included: an extra line of output fails the test.
    testing::internal::CaptureStdout();
    toolbar.helpBTN->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "successfully opened\n");
    // Comparing whole lists also proves that one click opens the page once.
    EXPECT_EQ(opened.opened, QList<QUrl>{QUrl::fromLocalFile(helpPage())});
}

TEST(HelpLink, ARelativeLinkResolvesInTheResourcesFolderAndOnlyToAFileThere) {
    guitest::BundleCopy bundle;
    const QString root = QString::fromStdString(bundle.path());
    // The folder name holds a space so that a percent-encoded setting can be told from a decoded
    // path: "other%20dir" has to find "other dir".
    QDir(root).mkpath(QStringLiteral("help/other dir"));
    QFile page(root + QStringLiteral("/help/other dir/page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The link points at a page that exists, so its refusal below comes from its being a link and
    // not from a missing target.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/help/index.html"), root + QStringLiteral("/help/linked.html")));
    // An empty optional means the text is refused. "help/../help/index.html" would reach an
    // existing page if it were tidied up first, yet it counts as no address.
    const std::pair<const char*, std::optional<QUrl>> cases[] = {
        {"help/index.html", QUrl::fromLocalFile(root + "/help/index.html")},
        {"help/other%20dir/page.html", QUrl::fromLocalFile(root + "/help/other dir/page.html")},
        {"  help/index.html  ", QUrl::fromLocalFile(root + "/help/index.html")},
        {"https://example.org/help", QUrl("https://example.org/help")},
        {"help/missing.html", std::nullopt},
        {"help", std::nullopt},  // a folder
        {"help/linked.html", std::nullopt},  // a link, even to a page of ours
        {"help/../help/index.html", std::nullopt},
        {"/help/index.html", std::nullopt},
        {"help/index.html#top", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The same key is overwritten on each pass, so address() has to read the setting afresh; a
        // value kept from the first row would fail the second.
        bundle.setSetting("help_link", text);
        EXPECT_EQ(app::LinkAction::address("help_link"), expected) << text;
    }
}

TEST(FollowUs, HiddenWhileTheLinkHoldsNoAddressAndShownWithOne) {
    guitest::UrlRecorder opened;
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"   ", false},
        {"not an address", false},
        {"http://exa mple.org/", false},
        {"follow/missing.html", false},
        {"https://example.org/dustpan", true},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        // The setting is written before the toolbar is made. The toolbar, declared later, is
        // destroyed before the bundle it was made with.
        guitest::BundleCopy bundle;
        bundle.setSetting("facebook_link", text);
        app::ToolBarViewController toolbar;
        QWidget* view = toolbar.view();
        // isVisible() is true only when the parents are shown too, so without this call the one
        // case that expects true would fail.
        view->show();
        ASSERT_TRUE(toolbar.facebookBTN);
        EXPECT_EQ(toolbar.facebookBTN->isVisible(), shown);
        // The help button stays visible in each case, which shows that a hidden follow button is
        // not just the effect of a hidden toolbar.
        EXPECT_TRUE(toolbar.helpBTN->isVisible());
        if (shown) {
            opened.opened.clear();
            testing::internal::CaptureStdout();
            toolbar.facebookBTN->click();
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(opened.opened, QList<QUrl>{QUrl(QString::fromLatin1(text))});
        }
    }
}

TEST(FollowUs, TheShippedSettingsHideIt) {
    app::ToolBarViewController toolbar;
    toolbar.view()->show();
    // isHidden() reports the button's own state, so it would not be satisfied by a parent that is
    // merely not shown.
    EXPECT_TRUE(toolbar.facebookBTN->isHidden());
}

// A plain document: no script, every picture described, and what it refers to is shipped.
TEST(HelpPage, PlainAccessibleHtmlThatCoversEveryModule) {
    QFile file(helpPage());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains(QRegularExpression("<html lang=\"en\">")));
    EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>")));
    // The last alternative finds inline handlers: white space, "on", letters, then an equals sign,
    // as in " onclick=". Case is ignored.
    EXPECT_FALSE(html.contains(QRegularExpression("<script|javascript:|\\son[a-z]+\\s*=", QRegularExpression::CaseInsensitiveOption)));
    const QRegularExpression image("<img\\b[^>]*>");
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured();
        // The pattern ends at the opening quote, so an empty alt="" is accepted as well.
        EXPECT_TRUE(tag.contains(QRegularExpression("\\salt=\""))) << tag.toStdString();
    }
    // Each relative address names a file in the resources folder, each anchor a part of the page.
    const QRegularExpression reference("(?:src|href)=\"([^\"]+)\"");
    for (auto it = reference.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.startsWith('#')) {
            EXPECT_TRUE(html.contains("id=\"" + target.mid(1) + "\"")) << target.toStdString();
            continue;
        }
        // QUrl calls an address relative when it finds no scheme. A colon in such an address
        // suggests a malformed scheme, so the test stops before treating it as a file name.
        ASSERT_FALSE(QUrl(target).isRelative() && target.contains(':')) << target.toStdString();
        if (!QUrl(target).isRelative()) {
            EXPECT_EQ(QUrl(target).scheme(), "https") << target.toStdString();
            continue;
        }
        // Relative targets resolve against the page's own folder, not the bundle root: "a.svg" has
        // to be help/a.svg.
        EXPECT_TRUE(QFileInfo(QFileInfo(helpPage()).dir().filePath(target)).isFile()) << target.toStdString();
    }
    // Guards the loop below, which would pass without checking anything on an empty catalogue.
    ASSERT_GE(engine::ModuleInfo::modules().size(), 5u);
    for (const engine::Module& module : engine::ModuleInfo::modules()) {
        QString title = QString::fromStdString(module.title);
        // Titles are compared in the form the page's source holds them: "A & B" is looked for as
        // "A &amp; B".
        title.replace("&", "&amp;");
        EXPECT_TRUE(html.contains(title)) << module.title;
        for (const auto& category : module.categories) {
            QString name = QString::fromStdString(category.title);
            name.replace("'", "&#39;");
            EXPECT_TRUE(html.contains(name)) << category.title;
        }
    }
    for (const char* topic : {"DustpanSetting.plist", "DustpanUI.plist", "never deletes"})
        EXPECT_TRUE(html.contains(QLatin1String(topic))) << topic;
}

}  // namespace
