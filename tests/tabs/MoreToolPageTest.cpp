/*
 * Checks how a page compares addresses and what it does with each navigation: load it, hand it to
 * the browser, or refuse it with a console line. One home address, set first, is the reference
 * that requests are judged against. A recorder collects the addresses handed out and captured
 * stdout shows the refusals, so each outcome is told apart by its side effects as well as by the
 * return value. Requests for new windows are put through the same checks, and the page's web
 * settings are verified on their own.
 */
#include "tabs/MoreToolPage.h"
#include "support/TempDir.h"
#include "guisupport/UrlRecorder.h"

#include <QWebEngineSettings>
#include <gtest/gtest.h>

using tabs::MoreToolPage;
using guitest::UrlRecorder;
using testsupport::TempDir;

namespace {

QUrl fileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

// Each pair is an input and its canonical form. Fragments are dropped but queries stay, so
// "?a=1#b" becomes "?a=1". Links and dot segments are resolved in file addresses, even where the
// path does not exist: "tools/missing/../gone.html" becomes "tools/gone.html". For web addresses
// the case of scheme and host is levelled, while a trailing slash after a path is kept.
TEST(MoreToolPage, AddressesAreComparedInCanonicalForm) {
    TempDir dir;
    const std::string page = dir.write("tools/index.html", "<html></html>");
    // A second path to the same directory, so that "linked/index.html" and "tools/index.html" name
    // one file.
    dir.symlink(dir / "tools", "linked");
    const QUrl canonical = fileUrl(page);
    const std::pair<QUrl, QUrl> cases[] = {
        {fileUrl(page), canonical},
        {QUrl(canonical.toString() + "#journal"), canonical},
        {fileUrl(dir / "linked/index.html"), canonical},
        {fileUrl(dir / "tools/./../tools/index.html"), canonical},
        {fileUrl(dir / "tools/missing/../gone.html"), fileUrl(dir / "tools/gone.html")},
        {QUrl(canonical.toString() + "?a=1#b"), QUrl(canonical.toString() + "?a=1")},
        {QUrl("https://example.org/a/./b/../c#top"), QUrl("https://example.org/a/c")},
        {QUrl("HTTPS://Example.ORG/a"), QUrl("https://example.org/a")},
        {QUrl("https://example.org/a/"), QUrl("https://example.org/a/")},
        {QUrl("https://example.org#top"), QUrl("https://example.org")},
        {QUrl("about:blank#top"), QUrl("about:blank")},
    };
    for (const auto& [in, out] : cases) {
        const std::string text = in.toString().toStdString();
        EXPECT_EQ(MoreToolPage::canonicalAddress(in).toString().toStdString(), out.toString().toStdString()) << text;
    }
}

// What the console shows for an address the page refuses.
std::string refusal(const QUrl& url) { return "More tools page: not opening " + url.toString(QUrl::FullyEncoded).toStdString() + "\n"; }

// Sends a table of requests through acceptNavigationRequest and checks three things per row: the
// return value, the addresses given to the browser and the text printed. Checking all three on
// every row shows that an outcome has no side effect belonging to another.
TEST(MoreToolPage, TheNavigationTable) {
    TempDir dir;
    const std::string page = dir.write("tools/index.html", "<html></html>");
    dir.write("tools/other.html", "<html></html>");
    dir.write("tools/launch.desktop", "[Desktop Entry]\n");
    dir.symlink(dir / "tools", "linked");
    UrlRecorder browser;
    MoreToolPage tab;
    // The home address must be set before any request, since the "own" rows load only by matching
    // it.
    tab.setHomeUrl(fileUrl(page));
    const QUrl home = fileUrl(page);
    const QUrl outside("https://example.org/docs");
    using P = QWebEnginePage;
    // Only Loads expects true. Browser and Refused both return false and differ in their trace: a
    // recorded address for the first, a printed line for the second.
    enum class Then { Loads, Browser, Refused };
    struct Case {
        const char* what;
        QUrl url;
        P::NavigationType type;
        bool mainFrame;
        Then then;
    };
    // The home address loads for every navigation type listed, in a frame too, and also when
    // reached by an anchor, a link or "..". Elsewhere the scheme decides first: http, https and
    // mailto may go to the browser, while other files, data:, javascript:, unknown schemes and an
    // empty address are refused. In a sub-frame the type matters as well: the same https address
    // goes to the browser when a link was clicked but is refused when the frame loads it or is
    // redirected to it.
    const Case cases[] = {
        {"own address", home, P::NavigationTypeTyped, true, Then::Loads},
        {"own address, reloaded", home, P::NavigationTypeReload, true, Then::Loads},
        {"own address, back", home, P::NavigationTypeBackForward, true, Then::Loads},
        {"own anchor", QUrl(home.toString() + "#journal"), P::NavigationTypeLinkClicked, true, Then::Loads},
        {"own page through a link", fileUrl(dir / "linked/index.html"), P::NavigationTypeLinkClicked, true, Then::Loads},
        {"own page through ..", fileUrl(dir / "tools/../tools/index.html"), P::NavigationTypeLinkClicked, true, Then::Loads},
        {"own address in a frame", home, P::NavigationTypeOther, false, Then::Loads},
        {"other http address", QUrl("http://example.org/"), P::NavigationTypeLinkClicked, true, Then::Browser},
        {"other https address", outside, P::NavigationTypeLinkClicked, true, Then::Browser},
        {"form elsewhere", outside, P::NavigationTypeFormSubmitted, true, Then::Browser},
        {"mail link", QUrl("mailto:someone@example.org"), P::NavigationTypeLinkClicked, true, Then::Browser},
        {"redirect elsewhere", outside, P::NavigationTypeRedirect, true, Then::Browser},
        {"own page redirected elsewhere", QUrl("https://example.org/moved"), P::NavigationTypeRedirect, true, Then::Browser},
        {"typed elsewhere", outside, P::NavigationTypeTyped, true, Then::Browser},
        {"script load elsewhere", outside, P::NavigationTypeOther, true, Then::Browser},
        {"file: another local page", fileUrl(dir / "tools/other.html"), P::NavigationTypeLinkClicked, true, Then::Refused},
        {"file: a desktop entry", fileUrl(dir / "tools/launch.desktop"), P::NavigationTypeLinkClicked, true, Then::Refused},
        {"file: redirected to", fileUrl("/etc/passwd"), P::NavigationTypeRedirect, true, Then::Refused},
        {"data:", QUrl("data:text/html,<p>hi</p>"), P::NavigationTypeLinkClicked, true, Then::Refused},
        {"javascript:", QUrl("javascript:alert(1)"), P::NavigationTypeLinkClicked, true, Then::Refused},
        {"made-up scheme", QUrl("dustpan-test://run"), P::NavigationTypeLinkClicked, true, Then::Refused},
        {"no address", QUrl(), P::NavigationTypeOther, true, Then::Refused},
        {"sub-frame loading elsewhere", outside, P::NavigationTypeOther, false, Then::Refused},
        {"sub-frame redirected elsewhere", outside, P::NavigationTypeRedirect, false, Then::Refused},
        {"sub-frame of data:", QUrl("data:text/html,<p>frame</p>"), P::NavigationTypeOther, false, Then::Refused},
        {"link followed in a sub-frame", outside, P::NavigationTypeLinkClicked, false, Then::Browser},
        {"file: link in a sub-frame", fileUrl(dir / "tools/other.html"), P::NavigationTypeLinkClicked, false, Then::Refused},
    };
    for (const Case& c : cases) {
        // The recorder outlives the rows, so without this an address opened by an earlier row
        // would fail the later ones.
        browser.opened.clear();
        testing::internal::CaptureStdout();
        const bool loads = tab.acceptNavigationRequest(c.url, c.type, c.mainFrame);
        // Capture ends before the expectations run, because GoogleTest prints its failures to
        // stdout and they would otherwise be swallowed into the compared text.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loads, c.then == Then::Loads) << c.what;
        // The whole list is compared, so a Browser row needs exactly one opening, with the address
        // as it was requested.
        EXPECT_EQ(browser.opened, c.then == Then::Browser ? QList<QUrl>{c.url} : QList<QUrl>{}) << c.what;
        // The match is exact: a refusal prints one line and nothing more, and the other two
        // outcomes print nothing.
        EXPECT_EQ(printed, c.then == Then::Refused ? refusal(c.url) : "") << c.what;
    }
}

// createWindow must return null for all four window types, so no second page comes into being. The
// address arrives separately through newWindowRequest and gets the outcome a clicked link would:
// https goes to the browser, while another local file, data: and javascript: are refused with the
// usual line.
TEST(MoreToolPage, NewWindowsAreNeverMadeAndTheirAddressIsDecidedAsALink) {
    TempDir dir;
    const std::string page = dir.write("tools/index.html", "<html></html>");
    UrlRecorder browser;
    MoreToolPage tab;
    tab.setHomeUrl(fileUrl(page));
    for (auto type : {QWebEnginePage::WebBrowserWindow, QWebEnginePage::WebBrowserTab,
                      QWebEnginePage::WebDialog, QWebEnginePage::WebBrowserBackgroundTab})
        EXPECT_EQ(tab.createWindow(type), nullptr);

    const QUrl outside("https://example.org/opened");
    testing::internal::CaptureStdout();
    tab.newWindowRequest(outside);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(browser.opened, QList<QUrl>{outside});

    // Emptied once before the loop and checked once after it, so an opening by any of the three
    // refused addresses would show.
    browser.opened.clear();
    for (const QUrl& refused : {fileUrl(dir / "tools/other.html"), QUrl("data:text/html,x"), QUrl("javascript:void(0)")}) {
        testing::internal::CaptureStdout();
        tab.newWindowRequest(refused);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal(refused));
    }
    EXPECT_TRUE(browser.opened.isEmpty());
}

// Reads the settings of a freshly built page with no home address set, so these values must
// already hold after construction. The navigation tests do not cover them, as they call the page's
// methods directly and load no content.
TEST(MoreToolPage, RunsNoScriptAndKeepsLocalContentLocal) {
    MoreToolPage tab;
    QWebEngineSettings* s = tab.settings();
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::NavigateOnDropEnabled));
    EXPECT_FALSE(s->testAttribute(QWebEngineSettings::PluginsEnabled));
}

}  // namespace
