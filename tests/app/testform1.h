#pragma once
// The main window for window tests: no start-up check, error boxes collected.
#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "form1.h"

class TTestForm1 : public TForm1 {
 public:
  TTestForm1() : TForm1(nullptr, false) {}
  void ShowErrorBox(const QString& message) override { Errors << message; }
  QMessageBox::StandardButton AskReplaceFile(const QString& path, bool changedPiece) override {
    Asked << path;
    AskedChanged << changedPiece;
    return ReplaceAnswer;
  }
  QStringList OpenFilesDialog(const QString&) override {
    ++OpenCalls;
    return {};
  }
  QStringList Errors;
  int OpenCalls = 0;           // open dialogs shown (each answered with no names)
  QStringList Asked;           // files a piece would have replaced
  QList<bool> AskedChanged;    // for each: a piece of ours changed since
  QMessageBox::StandardButton ReplaceAnswer = QMessageBox::No;  // the answer to each
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
