/*
 * Turns a picture's bare name into a file in the bundle's images folder, and that file into a
 * QIcon. icon finds its file through path, so both accept the same names.
 */
#include "look/NamedImage.h"

#include "platform/Bundle.h"

#include <sys/stat.h>

namespace look {

std::optional<std::string> NamedImage::path(const std::string& name) {
    // A NUL would end c_str() early, so stat would check a different path from the string
    // returned.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string base = platform::Bundle::root() + "/images/" + name;
    // When both files exist, the .svg wins.
    for (const char* type : {".svg", ".png"}) {
        struct stat st {};
        std::string candidate = base + type;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return std::nullopt;
}

QIcon NamedImage::icon(const std::string& name) {
    auto file = path(name);
    if (!file) return QIcon();
    QIcon picture(QString::fromStdString(*file));
    // The icon loads lazily; a file that can't be read must still count as missing.
    if (picture.availableSizes().isEmpty() && picture.pixmap(QSize(16, 16)).isNull()) return QIcon();
    return picture;
}

}  // namespace look
