#pragma once

#include <QMap>
#include <QString>

#include <functional>

namespace ui {

class BaseViewController;

// The "Main" storyboard: makes controllers by identifier from the factories registered
// with it at start-up.
class Storyboard {
public:
    using Factory = std::function<BaseViewController*()>;

    static Storyboard& main();

    void registerController(const QString& identifier, Factory factory);
    bool hasController(const QString& identifier) const;
    // A new controller the caller owns, or null for an unknown identifier.
    BaseViewController* instantiateController(const QString& identifier) const;

private:
    QMap<QString, Factory> factories_;
};

}  // namespace ui
