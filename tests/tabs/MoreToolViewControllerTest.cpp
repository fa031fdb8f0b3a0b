#include "tabs/MoreToolViewController.h"

#include "ui/TabViewController.h"
#include "app/ViewController.h"
#include "engine/ModuleInfo.h"
#include "guisupport/MainWindowHarness.h"
#include "guisupport/UrlRecorder.h"
#include "look/UIInfo.h"
#include "platform/Bundle.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tabs/MoreToolPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

using tabs::MoreToolPage;
using tabs::MoreToolViewController;
using guitest::UrlRecorder;

namespace {

// Generous for a web engine starting beside seven other test programs, but finite.
constexpr int kWaitMs = 60000;

// Runs a script beside the page and waits for its result (an invalid value when none came in
// time). The page itself runs no script; the test's own world still does.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    // Shared, so a result that comes after the wait gave up writes nowhere it should not.
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [result](const QVariant& value) { *result = value; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, kWaitMs)) return {};
    return **result;
}

// The script must be a single expression, since it becomes the argument of JSON.stringify. Passing
// text keeps nested arrays and objects intact; after a timeout the text is empty and so is the
// returned object.
QJsonObject evaluateJson(QWebEnginePage* page, const QString& script) {
    return QJsonDocument::fromJson(evaluate(page, "JSON.stringify(" + script + ")").toString().toUtf8()).object();
}

// Matches the text a computed style gives for an opaque colour: red 255, green 0, blue 16 becomes
// "rgb(255, 0, 16)". Alpha is ignored.
QString cssColor(const QColor& color) {
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

// The module list is shared by the whole process, and a test may change the description of entry 4
// to make the tab load another page. The fixture saves that text and puts it back, so the tests do
// not depend on their order.
class MoreTool : public ::testing::Test {
protected:
    void SetUp() override { savedDescription = engine::ModuleInfo::modules().at(4).description; }
    void TearDown() override {
        tab.reset();
        engine::ModuleInfo::modules().at(4).description = savedDescription;
    }

    // Makes the tab, shows its view and waits for the first load to finish.
    std::optional<bool> openTab() {
        tab = std::make_unique<MoreToolViewController>();
        QWidget* view = tab->view();
        // The page is asked for only after view() has run; it stays null when the engine is
        // unavailable, and then there is no load to wait for.
        if (!tab->page()) return std::nullopt;
        QSignalSpy finished(tab->page(), &QWebEnginePage::loadFinished);
        view->resize(900, 700);
        view->show();
        if (!finished.wait(kWaitMs)) return std::nullopt;
        // The signal carries whether the load succeeded. Callers can thus tell a failed load
        // (false) from no page or a timeout (no value), and comparing with true rejects both.
        return finished.first().first().toBool();
    }

    // Waits for a load that the step starts to finish; its result, or none in time.
    std::optional<bool> loadAfter(const std::function<void()>& step) {
        // wait() counts only signals that arrive while it runs, so a step may wait for its load to
        // start but must not wait for it to end.
        QSignalSpy finished(tab->page(), &QWebEnginePage::loadFinished);
        step();
        if (!finished.wait(kWaitMs)) return std::nullopt;
        return finished.first().first().toBool();
    }

    // The selector lands between single quotes, so it may contain double quotes only. The result
    // is dropped; a selector that matches nothing shows only in the caller's later checks.
    void clickInPage(const QString& selector) {
        evaluate(tab->page(), "document.querySelector('" + selector + "').click(), true");
    }

    std::string savedDescription;
    std::unique_ptr<MoreToolViewController> tab;
};

TEST_F(MoreTool, ThePageLoadsFromTheResourcesFolder) {
    ASSERT_EQ(openTab(), true);
    EXPECT_EQ(tab->moduleIndex, 4);
    EXPECT_FALSE(tab->tabIdentifier.has_value());
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(platform::Bundle::root() + "/moretools/index.html"));
    ASSERT_TRUE(tab->url.has_value());
    EXPECT_EQ(*tab->url, page);
    EXPECT_EQ(tab->page()->homeUrl(), page);
    EXPECT_EQ(tab->page()->url(), page);
    EXPECT_EQ(tab->page()->title(), "More Tools");
    EXPECT_EQ(tab->webview->title(), "More Tools");
    EXPECT_TRUE(tab->progressIndicator->isHidden());
    EXPECT_FALSE(tab->isIndicatorAnimating());

    // Its stylesheet and pictures came from the folder too, in the theme's colours.
    QJsonObject shown = evaluateJson(tab->page(), R"({
        background: getComputedStyle(document.documentElement).backgroundColor,
        accent: getComputedStyle(document.querySelector('.docs a')).color,
        pictures: Array.from(document.images).map(i => i.complete && i.naturalWidth > 0),
        tools: Array.from(document.querySelectorAll('section.tool')).map(s => ({
            id: s.id,
            commands: s.querySelectorAll('pre code').length,
            docs: Array.from(s.querySelectorAll('.docs a')).map(a => a.protocol)
        }))
    })");
    EXPECT_EQ(shown["background"].toString(), cssColor(look::UIInfo::nsColor("main_view_color")));
    const QColor accent = look::UIInfo::backgroundColor(look::UIInfo::nsMyUI("scan_button_font"));
    EXPECT_EQ(shown["accent"].toString(), cssColor(accent));
    const QJsonArray pictures = shown["pictures"].toArray();
    EXPECT_EQ(pictures.size(), 7);
    // A browser also reports a broken picture as complete, which is why the script asks for a
    // width above zero as well.
    for (const auto& loaded : pictures) EXPECT_TRUE(loaded.toBool());
    QStringList ids;
    for (const auto& value : shown["tools"].toArray()) {
        const QJsonObject tool = value.toObject();
        ids << tool["id"].toString();
        EXPECT_GE(tool["commands"].toInt(), 1) << tool["id"].toString().toStdString();
        const QJsonArray docs = tool["docs"].toArray();
        EXPECT_FALSE(docs.isEmpty()) << tool["id"].toString().toStdString();
        for (const auto& protocol : docs) EXPECT_EQ(protocol.toString(), "https:");
    }
    // querySelectorAll returns elements in document order, so this fixes the order of the sections
    // too.
    EXPECT_EQ(ids, QStringList({"packages", "journal", "kernels", "flatpak", "snap", "containers"}));
}

TEST_F(MoreTool, TheIndicatorHidesAfterAFailedLoadAndAReloadTurnsItHidden) {
    // The description supplies the path below the resources folder, so it is changed before the
    // tab is made.
    engine::ModuleInfo::modules().at(4).description = "moretools/gone.html";
    ASSERT_EQ(openTab(), false);
    EXPECT_TRUE(tab->progressIndicator->isHidden());
    EXPECT_FALSE(tab->isIndicatorAnimating());

    QSignalSpy started(tab->page(), &QWebEnginePage::loadStarted);
    // Turning and being visible are separate states: the first load left the indicator hidden, and
    // the reload sets it turning without showing it. That can be seen only between start and
    // finish, hence the wait for loadStarted inside the step.
    std::optional<bool> again = loadAfter([&] {
        tab->webview->reload();
        ASSERT_TRUE(started.wait(kWaitMs));
        EXPECT_TRUE(tab->isIndicatorAnimating());
        EXPECT_TRUE(tab->progressIndicator->isHidden());
    });
    EXPECT_EQ(again, false);
    EXPECT_FALSE(tab->isIndicatorAnimating());
    EXPECT_TRUE(tab->progressIndicator->isHidden());
}

TEST_F(MoreTool, AnOutsideLinkGoesToTheUrlHandlerAndThePageStays) {
    UrlRecorder browser;
    ASSERT_EQ(openTab(), true);
    const QString link = evaluate(tab->page(), "document.querySelector('.docs a').href").toString();
    ASSERT_TRUE(link.startsWith("https://")) << link.toStdString();
    clickInPage(".docs a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.opened.isEmpty(); }, kWaitMs));
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(link)});
    EXPECT_EQ(tab->page()->url(), *tab->url);
    EXPECT_EQ(tab->page()->title(), "More Tools");
    // This asks the live document itself, after the address and title that Qt keeps for the page.
    EXPECT_EQ(evaluate(tab->page(), "document.title").toString(), "More Tools");
}

TEST_F(MoreTool, ThePagesOwnAnchorAndAReloadStayInTheTab) {
    UrlRecorder browser;
    ASSERT_EQ(openTab(), true);
    clickInPage("a[href=\"#journal\"]");
    // The jump stays within the loaded document, so the wait watches the fragment of the address
    // and not a load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->page()->url().fragment() == "journal"; }, kWaitMs));
    EXPECT_EQ(tab->page()->url().adjusted(QUrl::RemoveFragment), *tab->url);

    // The reload asks for the address with its fragment; it stays all the same.
    EXPECT_EQ(loadAfter([&] { tab->webview->reload(); }), true);
    EXPECT_EQ(tab->page()->url().fragment(), "journal");
    EXPECT_EQ(tab->page()->title(), "More Tools");
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_TRUE(tab->progressIndicator->isHidden());
}

TEST_F(MoreTool, NewWindowRequestsGoToTheUrlHandler) {
    UrlRecorder browser;
    ASSERT_EQ(openTab(), true);
    QWidget* input = tab->webview->focusProxy();
    ASSERT_NE(input, nullptr);
    // A box over the corner the clicks go to, marked once the page has seen a click on it: a
    // plain one, or a link to `href` that asks for a new window. It takes the last box's place.
    auto placeBox = [&](const QString& href) {
        evaluate(tab->page(), R"((() => {
            document.querySelectorAll('.clicked').forEach(old => old.remove());
            const href = ')" + href + R"(';
            const box = document.createElement(href ? 'a' : 'div');
            if (href) {
                box.href = href;
                box.target = '_blank';
                box.textContent = 'new window';
            }
            box.className = 'clicked';
            box.style.cssText = 'position: fixed; left: 0; top: 0; width: 200px; height: 60px; display: block; z-index: 9';
            box.addEventListener('click', () => { box.dataset.seen = 'yes'; });
            document.body.appendChild(box);
            return true;
        })())");
    };
    auto seen = [&] { return evaluate(tab->page(), "document.querySelector('.clicked').dataset.seen || ''").toString() == "yes"; };
    auto click = [&] { QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 30)); };

    // The view can take the first mouse events before its page does: click a plain box where
    // the links will be until the page has seen a click.
    placeBox(QString());
    for (int attempt = 0; attempt < 100 && !seen(); ++attempt) click();
    ASSERT_TRUE(seen());

    // Links that ask for a new window, clicked with the mouse (a window needs the user's
    // gesture): a local one is refused, the web one goes outside.
    auto clickNewWindowLink = [&](const QString& href) {
        placeBox(href);
        // The click goes through the input pipeline, the next link's script does not: the next
        // link may take this one's place only once the page has seen this click.
        click();
        EXPECT_TRUE(QTest::qWaitFor(seen, kWaitMs)) << href.toStdString();
    };
    testing::internal::CaptureStdout();
    clickNewWindowLink("file:///etc/hostname");
    clickNewWindowLink("https://example.org/blank");
    const bool opened = QTest::qWaitFor([&] { return !browser.opened.isEmpty(); }, kWaitMs);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << printed;
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl("https://example.org/blank")}));
    EXPECT_EQ(printed, "More tools page: not opening file:///etc/hostname\n");
    EXPECT_EQ(tab->page()->url(), *tab->url);
    EXPECT_EQ(tab->page()->title(), "More Tools");
}

TEST_F(MoreTool, ThePageRunsNoScriptAndItsFramesLoadNoOtherAddress) {
    testsupport::TempDir dir;
    const std::string page = dir.write("page.html", R"(<!DOCTYPE html>
<html><head><title>Fixture</title><script>document.title = 'script ran';</script></head>
<body><iframe id="web" src="https://example.org/frame"></iframe>
<iframe id="data" src="data:text/html,%3Cp%3Eframe%3C/p%3E"></iframe></body></html>)");
    engine::ModuleInfo::modules().at(4).description = QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString();
    UrlRecorder browser;
    testing::internal::CaptureStdout();
    const std::optional<bool> loaded = openTab();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded, true);
    EXPECT_EQ(tab->page()->title(), "Fixture");
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_NE(printed.find("More tools page: not opening https://example.org/frame\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("More tools page: not opening data:text/html,"), std::string::npos) << printed;
    // Neither frame holds the other address's document.
    const QJsonObject frames = evaluateJson(tab->page(), R"({
        web: document.getElementById('web').contentDocument?.body?.innerText ?? 'blocked',
        data: document.getElementById('data').contentDocument?.body?.innerText ?? 'blocked'
    })");
    EXPECT_NE(frames["data"].toString(), "frame");
    EXPECT_EQ(tab->page()->url(), *tab->url);
}

TEST_F(MoreTool, ItsLocalContentReachesNoRemoteAddress) {
    // A remote address that counts and drops every connection, so a fetch ends at once.
    QTcpServer server;
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->abort();
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    testsupport::TempDir dir;
    const std::string page = dir.write("page.html", ("<!DOCTYPE html><html><head><title>Fixture</title>"
        "<link rel=\"stylesheet\" href=\"" + remote + "style.css\"></head><body>"
        "<img src=\"" + remote + "picture.png\" alt=\"\"></body></html>").toStdString());
    engine::ModuleInfo::modules().at(4).description = QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString();
    // The load finishes only once its pictures and styles have been fetched or given up.
    ASSERT_EQ(openTab(), true);
    EXPECT_EQ(tab->page()->title(), "Fixture");
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
}

TEST_F(MoreTool, TheModuleListOpensTheTabWithThePage) {
    guitest::MainWindowHarness harness;
    harness.show();
    auto* list = harness.content()->moduleView.data();
    ASSERT_NE(list, nullptr);
    // The tab has index 3 while its module is row 4 of the list, so the click below also tests the
    // mapping between the two.
    auto* moreTool = harness.tab<MoreToolViewController>(3);
    ASSERT_NE(moreTool, nullptr);
    const QRect row = list->visualRect(list->model()->index(4, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(harness.tabs()->currentViewController(), moreTool);
    ASSERT_TRUE(moreTool->isViewLoaded());
    ASSERT_NE(moreTool->page(), nullptr);
    // The click itself opens the tab, before a spy could be attached to its page, so the title is
    // polled instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return moreTool->page()->title() == "More Tools"; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return moreTool->progressIndicator->isHidden(); }, kWaitMs));
}

TEST_F(MoreTool, AsRootWithTheSandboxOnTheTabSaysWhyInsteadOfEndingTheProgram) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root is refused by the web engine";
    // This must precede the controller, which meets these settings when its view is made. The
    // variable that turns the sandbox off is taken away, and the flags given here contain no
    // switch against it.
    testsupport::ScopedEnv sandboxOn{{"QTWEBENGINE_DISABLE_SANDBOX", std::nullopt},
                                     {"QTWEBENGINE_CHROMIUM_FLAGS", std::string("--disable-gpu")}};
    tab = std::make_unique<MoreToolViewController>();
    tab->view()->show();
    EXPECT_EQ(tab->webview, nullptr);
    EXPECT_EQ(tab->page(), nullptr);
    ASSERT_NE(tab->unavailableNote(), nullptr);
    EXPECT_TRUE(tab->unavailableNote()->isVisible());
    // Plain text keeps any markup characters in the message from being interpreted.
    EXPECT_EQ(tab->unavailableNote()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->moduleIndex, 4);
    EXPECT_TRUE(tab->url.has_value());
}

}  // namespace
