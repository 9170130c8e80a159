#pragma once
// Qt's own texts (dialog buttons, file dialogs) in the window's language.
class QCoreApplication;

class QTranslator;

// Loads and installs Qt's zh_CN translation from Qt's translations folder (owned by
// app); null, with nothing installed, when it is not there.
QTranslator* InstallQtTranslation(QCoreApplication& app);
