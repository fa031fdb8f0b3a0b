/*
 * Picks the picture for an icon value and keeps it in one map for the whole process. Each request
 * becomes a string key whose prefix tells folders, MIME types, file names and bundled pictures
 * apart, and the real lookup runs only when the key is new. The map has no lock, so calls must
 * stay on one thread.
 */
#include "tabs/NodeIcon.h"

#include "look/NamedImage.h"

#include <QHash>
#include <QMimeDatabase>

namespace tabs {

namespace {

// Bundled pictures standing in for a theme that lacks an icon.
const char* const kFolderPicture = "NSFolder";
const char* const kFilePicture = "Document";

QHash<QString, QIcon>& cache() {
    static QHash<QString, QIcon> icons;
    return icons;
}

// Names are tried in order, from the most exact to the most general, and the first one the theme
// has wins.
QIcon themed(const QStringList& names, const char* bundled) {
    for (const QString& name : names)
        if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return look::NamedImage::icon(bundled);
}

QIcon folderIcon() { return themed({QStringLiteral("folder")}, kFolderPicture); }

QIcon mimeIcon(const QMimeType& type) {
    if (type.isValid() && type.name() == QLatin1String("inode/directory")) return folderIcon();
    return themed({type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}, kFilePicture);
}

// The part of a name that decides its guessed type: the last suffix, lower-cased, or the
// whole name when it has none (Makefile, README).
QString suffixKey(const std::string& fileName) {
    // "Photo.JPG" gives ".jpg" and "a.tar.gz" gives ".gz", so files with the same suffix share one
    // cache entry. A dot at position 0 does not start a suffix: ".profile" is kept whole.
    std::size_t dot = fileName.rfind('.');
    std::string part = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(dot);
    return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())).toLower();
}

template <typename Make>
QIcon cached(const QString& key, Make make) {
    // A null icon is stored like any other, so a picture that is missing is not searched for again
    // until the cache is cleared.
    auto& icons = cache();
    auto it = icons.constFind(key);
    if (it != icons.constEnd()) return *it;
    QIcon made = make();
    icons.insert(key, made);
    return made;
}

}  // namespace

QIcon NodeIcon::icon(const platform::Icon& value, const std::string& fileName) {
    using Kind = platform::Icon::Kind;
    switch (value.kind) {
        case Kind::Empty:
            return QIcon();
        case Kind::Folder:
            return cached(QStringLiteral("folder:"), folderIcon);
        case Kind::Named: {
            // An unknown name falls back to the document picture, which has its own cache entry.
            QIcon picture = named(value.name);
            return picture.isNull() ? named(kFilePicture) : picture;
        }
        case Kind::File:
            if (!value.name.empty()) {
                const QString mime = QString::fromStdString(value.name);
                return cached(QStringLiteral("mime:") + mime,
                              [&] { return mimeIcon(QMimeDatabase().mimeTypeForName(mime)); });
            }
            {
                const QString key = suffixKey(fileName);
                // A key such as ".jpg" is looked up as "x.jpg", an ordinary name with that suffix;
                // "makefile" is passed as it is.
                return cached(QStringLiteral("name:") + key, [&] {
                    // By name alone: painting never reads the file.
                    const QList<QMimeType> types =
                        QMimeDatabase().mimeTypesForFileName(key.startsWith('.') ? "x" + key : key);
                    // No match gives an invalid type, for which mimeIcon() ends at the generic
                    // text icon or the bundled document.
                    return mimeIcon(types.isEmpty() ? QMimeType() : types.first());
                });
            }
    }
    return QIcon();
}

QIcon NodeIcon::named(const std::string& name) {
    return cached(QStringLiteral("named:") + QString::fromStdString(name),
                  [&] { return look::NamedImage::icon(name); });
}

void NodeIcon::clearCache() { cache().clear(); }

}  // namespace tabs
