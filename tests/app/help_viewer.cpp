// Stands in for the desktop's browser in scripts/screenshot: shows the address it is given in
// a window titled by the page, as the help button's click hands it over, until it is ended.
//   dustpan_help_viewer URL
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::titleChanged, &view, &QWidget::setWindowTitle);
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::printf("loaded %s\n", ok ? "ok" : "with an error");
        std::fflush(stdout);
    });
    view.resize(1000, 1000);
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
