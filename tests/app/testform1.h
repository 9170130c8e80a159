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
  QStringList Errors;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
