#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace guitest {

// Stands in for the default browser while it lives: the desktop's URL handler for the web,
// mail, file, data, script and a made-up scheme, recording every address it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);
};

}  // namespace guitest
