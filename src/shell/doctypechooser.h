#pragma once
// The window of the document choosers (New Document, Open Document): a
// "File Type" frame of options with their pictures, two to a row, the first
// one chosen, and OK (the default button) and Cancel under it, at a fixed
// size. The chooser names its options NewOption_<n> and its buttons cmdOK and
// cmdCancel; Cancel rejects the dialog, OK runs the chooser's own handler.

#include <QStyle>

#include <functional>
#include <span>

class QDialog;
class QRadioButton;

struct DocTypeChoice {
    const char *design; // the option's design-time caption
    QStyle::StandardPixmap picture;
};

// Builds the window into dialog, titled title, with one option per choice
// (stored into options, which holds choices.size() slots).
void BuildDocTypeChooser(QDialog *dialog, const QString &title, std::span<const DocTypeChoice> choices,
                         QRadioButton **options, std::function<void()> ok);
