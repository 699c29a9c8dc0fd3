#pragma once
// Qt's own texts (the buttons of message boxes, the file and print dialogs,
// the standard context menus) in the language in force: Qt's translations of
// that language are installed, and taken out again for English. Where the
// system has no translation files the toolkit stays English. Our own texts
// that the layers below the windows ask for through Qt's translation (context
// "Kelvoscope": the print and picture-saving messages, the serial port's
// failures, the status panel) follow the same way, and so do the few texts of
// Qt's dialogs its translation files lack (the file dialogs' "Folder").

#include <QString>

// Installs the toolkit's texts of lang (0 Chinese, any other value English).
// Does nothing without an application object.
void applyToolkitLanguage(int lang);

// A text of ours shown in either language (as the layers below the windows
// made it, in the language then in force), in lang (0 Chinese, 1 English):
// the same text with the same parts (a printer's name, a device's path, an
// error) in their places, and a part that is itself one of these texts (the
// serial port's error after "Write failed: ") also put into lang. Any other
// text (a system's message, a name) comes back as it is; so does every text
// for another lang.
QString ownTextIn(const QString &text, int lang);
