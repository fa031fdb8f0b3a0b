#pragma once

#include "look/MyUI.h"

#include <QString>
#include <memory>

class QAbstractButton;
class QAction;
class QLabel;
class QMessageBox;
class QToolButton;
class QWidget;

namespace look {

// Applies theme records to controls and asks the one confirmation before a clean.
class UIUtil {
public:
    // Title, font and text colour; the record's background only when balpha > 0, otherwise
    // whatever background the button had stays.
    static void setBtnAttribute(QAbstractButton* btn, const QString& title, const MyUI& myui);
    // A menu entry's title and font. A menu item has no colour of its own in Qt; a pull-down
    // button's title (the overload below) takes the colour too. No background.
    static void setMenuAttribute(QAction* menu, const QString& title, const MyUI& myui);
    static void setMenuAttribute(QToolButton* menu, const QString& title, const MyUI& myui);
    // Both show the text as plain text, never as markup.
    // Sets the text, then the record's colour and font; the label's accessible name is its text.
    static void setTextAttribute(QLabel* txt, const QString& title, const MyUI& myui);
    // Restyles the label's current text; its alignment stays.
    static void setTextAttribute(QLabel* txt, const MyUI& myui);
    // A tool tip that shows `text` as written, whatever markup it looks like.
    static QString plainToolTip(const QString& text);

    // Modal warning with "Cancel" then "Confirm"; true only when "Confirm" was chosen.
    // "Cancel" is the default and the Escape button, so Return never confirms.
    static bool dialogOKCancel(const QString& question, const QString& text, QWidget* parent = nullptr);
    // The confirmation as dialogOKCancel shows it, not yet run.
    static std::unique_ptr<QMessageBox> makeConfirmation(const QString& question, const QString& text,
                                                         QWidget* parent = nullptr);
    // The confirmation's "Confirm" button.
    static QAbstractButton* confirmButton(const QMessageBox& box);
};

}  // namespace look
