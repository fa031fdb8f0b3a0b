#include "look/UIUtil.h"

#include "look/ButtonKeys.h"
#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

namespace look {

namespace {

const char* const kConfirmName = "confirm";

// Here rather than in ButtonKeys.cpp: every program with styled controls links this file.
void installButtonKeys() { ButtonKeys::install(); }
Q_COREAPP_STARTUP_FUNCTION(installButtonKeys)

QFont fontOf(const MyUI& myui) { return NSFontExt::fontWithName(myui.name, myui.size); }

void styleButtonTitle(QAbstractButton* btn, const QString& title, const MyUI& myui) {
    // A name that only repeated the old title follows the new one, so a screen reader says
    // what the button does now ("Scanning", "42%"); a name of its own stays.
    if (btn->accessibleName().isEmpty() || btn->accessibleName() == btn->text()) btn->setAccessibleName(title);
    btn->setText(title);
    btn->setFont(fontOf(myui));
    QPalette palette = btn->palette();
    palette.setColor(QPalette::ButtonText, UIInfo::textColor(myui));
    btn->setPalette(palette);
}

}  // namespace

void UIUtil::setBtnAttribute(QAbstractButton* btn, const QString& title, const MyUI& myui) {
    if (!btn) return;
    styleButtonTitle(btn, title, myui);
    if (myui.balpha > 0) {
        QPalette palette = btn->palette();
        palette.setColor(QPalette::Button, UIInfo::backgroundColor(myui));
        btn->setPalette(palette);
        btn->setAutoFillBackground(true);
    }
}

void UIUtil::setMenuAttribute(QAction* menu, const QString& title, const MyUI& myui) {
    if (!menu) return;
    menu->setText(title);
    menu->setFont(fontOf(myui));
}

void UIUtil::setMenuAttribute(QToolButton* menu, const QString& title, const MyUI& myui) {
    if (!menu) return;
    styleButtonTitle(menu, title, myui);
}

void UIUtil::setTextAttribute(QLabel* txt, const QString& title, const MyUI& myui) {
    if (!txt) return;
    // Texts come from file names, paths and other programs' files: never parse them as markup.
    txt->setTextFormat(Qt::PlainText);
    // No name of its own, so a screen reader reads what the label shows, whatever it says now.
    txt->setAccessibleName(QString());
    txt->setText(title);
    setTextAttribute(txt, myui);
}

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui) {
    if (!txt) return;
    txt->setTextFormat(Qt::PlainText);
    txt->setFont(fontOf(myui));
    QPalette palette = txt->palette();
    palette.setColor(QPalette::WindowText, UIInfo::textColor(myui));
    txt->setPalette(palette);
}

QString UIUtil::plainToolTip(const QString& text) {
    // Tool tips have no plain-text mode: one that looks like markup is parsed as markup, so
    // such a text goes escaped, in a frame that keeps its spaces and its single line.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

std::unique_ptr<QMessageBox> UIUtil::makeConfirmation(const QString& question, const QString& text,
                                                      QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(question);
    box->setInformativeText(text);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(QStringLiteral("Confirm"), QMessageBox::AcceptRole);
    confirm->setObjectName(kConfirmName);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

QAbstractButton* UIUtil::confirmButton(const QMessageBox& box) {
    return box.findChild<QAbstractButton*>(kConfirmName);
}

bool UIUtil::dialogOKCancel(const QString& question, const QString& text, QWidget* parent) {
    std::unique_ptr<QMessageBox> box = makeConfirmation(question, text, parent);
    box->exec();
    QAbstractButton* chosen = box->clickedButton();
    return chosen != nullptr && chosen == confirmButton(*box);
}

}  // namespace look
