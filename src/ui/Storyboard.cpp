/*
 * Keeps a map from identifier to factory and calls the matching factory for each controller asked
 * for.
 */
#include "ui/Storyboard.h"

#include "ui/BaseViewController.h"

namespace ui {

Storyboard& Storyboard::main() {
    static Storyboard storyboard;
    return storyboard;
}

void Storyboard::registerController(const QString& identifier, Factory factory) {
    factories_.insert(identifier, std::move(factory));
}

bool Storyboard::hasController(const QString& identifier) const { return factories_.contains(identifier); }

BaseViewController* Storyboard::instantiateController(const QString& identifier) const {
    auto found = factories_.constFind(identifier);
    // Calling an empty std::function would throw, so it is treated like an unknown identifier.
    if (found == factories_.constEnd() || !*found) return nullptr;
    BaseViewController* controller = (*found)();
    // A name the factory has set itself is kept.
    if (controller && controller->objectName().isEmpty()) controller->setObjectName(identifier);
    return controller;
}

}  // namespace ui
