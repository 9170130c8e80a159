#pragma once
// Qt's own texts (dialog buttons, file dialogs) in the window's language.
class QCoreApplication;

// Loads and installs Qt's zh_CN translation from Qt's translations folder; false, with
// nothing installed, when it is not there.
bool InstallQtTranslation(QCoreApplication& app);
