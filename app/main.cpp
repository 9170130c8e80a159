#include <QApplication>

#include "form1.h"
#include "form2.h"
#include "qttranslation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TxtTool"));
  InstallQtTranslation(app);  // without it Qt's own texts stay English
  Form1 = new TForm1;  // runs FormCreate
  Form2 = new TForm2;
  // Closing the main window ends the program, whatever else is open.
  Form2->setAttribute(Qt::WA_QuitOnClose, false);
  if (Form1->TerminateRequested()) {
    delete Form2;
    delete Form1;
    return 0;
  }
  Form1->show();
  const int rc = QApplication::exec();
  delete Form2;
  delete Form1;
  return rc;
}
