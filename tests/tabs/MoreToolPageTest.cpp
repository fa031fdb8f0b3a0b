/*
 * Tests how an address is reduced to a form that can be compared, and which navigation requests
 * stay in the tab. Both tests walk a table of cases over a small folder with one real page and a
 * symbolic link to its directory. For navigation, the answer of the page and the addresses handed
 * to the recorder must agree in each case.
 */
#include "tabs/MoreToolPage.h"
#include "support/TempDir.h"
#include "UrlRecorder.h"

#include <gtest/gtest.h>

using tabs::MoreToolPage;
using tabtest::UrlRecorder;
using testsupport::TempDir;

namespace {

QUrl fileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST(MoreToolPage, AddressesAreComparedInCanonicalForm) {
    TempDir dir;
    const std::string page = dir.write("tools/index.html", "<html></html>");
    dir.symlink(dir / "tools", "linked");
    const QUrl canonical = fileUrl(page);
    // Each pair holds the input and its expected form. Fragments are dropped and queries kept.
    // Local paths also have links and dot segments resolved, so linked/index.html becomes
    // tools/index.html; the file need not exist, as tools/missing/../gone.html shows. A trailing
    // slash on a web address stays.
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

TEST(MoreToolPage, DecidesWhichNavigationsStay) {
    TempDir dir;
    const std::string page = dir.write("tools/index.html", "<html></html>");
    dir.symlink(dir / "tools", "linked");
    UrlRecorder browser;
    MoreToolPage tab;
    // The home address decides what counts as the tab's own page, so it is set before the first
    // request is judged.
    tab.setHomeUrl(fileUrl(page));
    const QUrl home = fileUrl(page);
    const QUrl outside("https://example.org/docs");
    using P = QWebEnginePage;
    struct Case {
        const char* what;
        QUrl url;
        P::NavigationType type;
        bool mainFrame;
        // The expected return value; false also means that the address must reach the recorder
        // exactly once.
        bool stays;
    };
    // The type and the frame matter as much as the address: the same outside address stays as a
    // redirect, a script load or in a sub-frame, but leaves as a link or a form in the main frame.
    // A neighbouring file in the same folder counts as elsewhere.
    const Case cases[] = {
        {"first load", home, P::NavigationTypeTyped, true, true},
        {"reload", home, P::NavigationTypeReload, true, true},
        {"own anchor", QUrl(home.toString() + "#journal"), P::NavigationTypeLinkClicked, true, true},
        {"own page through a link", fileUrl(dir / "linked/index.html"), P::NavigationTypeLinkClicked, true, true},
        {"back to the page", home, P::NavigationTypeBackForward, true, true},
        {"sub-frame elsewhere", outside, P::NavigationTypeLinkClicked, false, true},
        {"redirect elsewhere", outside, P::NavigationTypeRedirect, true, true},
        {"script load", outside, P::NavigationTypeOther, true, true},
        {"link elsewhere", outside, P::NavigationTypeLinkClicked, true, false},
        {"form elsewhere", outside, P::NavigationTypeFormSubmitted, true, false},
        {"another local page", fileUrl(dir / "tools/other.html"), P::NavigationTypeLinkClicked, true, false},
        {"mail link", QUrl("mailto:someone@example.org"), P::NavigationTypeLinkClicked, true, false},
    };
    for (const Case& c : cases) {
        // One recorder serves all cases, so an address left from the previous one would spoil the
        // exact comparison below.
        browser.opened.clear();
        EXPECT_EQ(tab.acceptNavigationRequest(c.url, c.type, c.mainFrame), c.stays) << c.what;
        EXPECT_EQ(browser.opened, c.stays ? QList<QUrl>{} : QList<QUrl>{c.url}) << c.what;
    }
}

}  // namespace
