/*
 * Shows one catalogue page in a web view, or a note in its place when the web engine would end the
 * program. loadView chooses between the two, then viewDidLoad works out the address, connects the
 * load signals and starts the load. In the note case webview and progressIndicator stay null,
 * which is why the later methods test them.
 */
#include "tabs/MoreToolViewController.h"

#include "engine/ModuleInfo.h"
#include "look/UIInfo.h"
#include "look/UIUtil.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "tabs/MoreToolPage.h"
#include "ui_MoreToolViewController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

namespace tabs {

namespace {

// A zero-based index, so the catalogue needs at least five entries: with four, the test 4 > 4 in
// viewDidLoad fails and there is no address.
constexpr int kPageModule = 4;

// Chromium ends the whole program when it is started as root with its sandbox on. The sandbox
// stays on for users; only a run that turned it off itself (as the tests do) gets the page.
bool webEngineCanStart() {
    // The effective user id counts, not the one that started the program. For root, any one of the
    // three switches below is enough.
    if (::geteuid() != 0) return true;
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"))) return true;
    return QCoreApplication::arguments().contains(QLatin1String("--no-sandbox"));
}

}  // namespace

MoreToolViewController::MoreToolViewController(QObject* parent) : ui::TabViewSwitchController(parent) {}

// Frees only the form's struct of pointers; the widgets belong to the view. In the note case ui is
// null and the delete does nothing.
MoreToolViewController::~MoreToolViewController() { delete ui; }

QWidget* MoreToolViewController::loadView() {
    auto* view = new QWidget;
    // Must come before setupUi, which creates the web view and with it the engine.
    if (!webEngineCanStart()) {
        auto* layout = new QVBoxLayout(view);
        unavailableNote_ = new QLabel(view);
        unavailableNote_->setObjectName(QStringLiteral("unavailableNote"));
        look::UIUtil::setTextAttribute(unavailableNote_,
                                       QStringLiteral("The more tools page cannot be shown while Dustpan runs as root. "
                                                      "Start Dustpan as your own user to see it."),
                                       look::UIInfo::nsMyUI("module_description_font"));
        unavailableNote_->setTextFormat(Qt::PlainText);
        unavailableNote_->setWordWrap(true);
        unavailableNote_->setAlignment(Qt::AlignCenter);
        layout->addWidget(unavailableNote_);
        return view;
    }
    ui = new Ui::MoreToolViewController;
    ui->setupUi(view);
    // Installed before any address is loaded, so the first load already goes through
    // MoreToolPage's rules. The web view is its parent and destroys it.
    auto* page = new MoreToolPage(ui->webview);
    ui->webview->setPage(page);
    webview = ui->webview;
    progressIndicator = ui->progressIndicator;
    return view;
}

void MoreToolViewController::viewDidLoad() {
    ui::TabViewSwitchController::viewDidLoad();
    moduleIndex = kPageModule;
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    std::optional<std::string> address;
    if (modules.size() > kPageModule)
        address = engine::ModuleInfo::pageAddress(modules[kPageModule].description, platform::Bundle::root());
    // Set even when the note is shown, so url can hold an address while webview is null.
    if (address) url = QUrl::fromEncoded(QByteArray::fromStdString(*address));
    if (!webview) {
        platform::Console::line("More tools page not shown: the web engine does not start as root with its sandbox");
        return;
    }
    MoreToolPage* tabPage = page();
    // Connected before load, so the first start and end are not missed.
    connect(tabPage, &QWebEnginePage::loadStarted, this, &MoreToolViewController::loadStarted);
    connect(tabPage, &QWebEnginePage::loadFinished, this, &MoreToolViewController::loadFinished);
    if (!url || !url->isValid()) {
        platform::Console::line("More tools page has no usable address");
        // No load will begin, so no signal would ever stop the indicator; it is ended by hand.
        loadFinished(false);
        return;
    }
    // Before load: decide answers Load only for an address equal to the home one, so without it
    // the page's own address would be sent outside or refused.
    tabPage->setHomeUrl(*url);
    tabPage->load(*url);
}

MoreToolPage* MoreToolViewController::page() const {
    return webview ? qobject_cast<MoreToolPage*>(webview->page()) : nullptr;
}

bool MoreToolViewController::isIndicatorAnimating() const {
    return progressIndicator && progressIndicator->minimum() == 0 && progressIndicator->maximum() == 0;
}

void MoreToolViewController::loadStarted() {
    if (progressIndicator) progressIndicator->setRange(0, 0);  // a busy bar turns while its range is empty
}

// The result is ignored, so a failed load hides the bar too. The range 0 to 1 ends the busy state
// that isIndicatorAnimating looks for.
void MoreToolViewController::loadFinished(bool) {
    if (!progressIndicator) return;
    progressIndicator->setRange(0, 1);
    progressIndicator->reset();
    progressIndicator->hide();
}

}  // namespace tabs
