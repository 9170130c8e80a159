/*
 * Moves the replacement list and the deletion patterns between two memos and the lists arr_rep and
 * arr_zz. Each show that the program itself asks for reloads dict.txt into arr_rep and refills the
 * left memo from it. The OK button goes the other way: it takes the left memo into arr_rep and
 * dict.txt, and the right memo into arr_zz. The patterns are not written to dict.txt, so a new
 * window starts again with the default one.
 */
#include "form2.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

#include "form1.h"
#include "text/appsettings.h"
#include "text/messages.h"
#include "text/replist.h"

namespace {

// Needs three parts joined by dots after the slashes, so a host of only two parts does not match.
const QString kDefaultPattern = QStringLiteral("http[s]{0,1}://\\w+\\.\\w+\\.\\w+");

QFont FontOf(const QString& family, int px) {
  QFont f(family);
  f.setPixelSize(px);
  return f;
}

// A memo filling its group box.
QPlainTextEdit* MemoIn(QGroupBox* box) {
  auto* memo = new QPlainTextEdit(box);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);  // one visible line per list line
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(memo);
  return memo;
}

txt::TLineList MemoLinesBeforeEmpty(const QPlainTextEdit* memo) {
  return txt::LinesBeforeEmpty(txt::SplitLines(ToU16(memo->toPlainText())));
}

}  // namespace

QString DictFilePath() {
  const QString env = qEnvironmentVariable("TXTTOOL_DICT");
  if (!env.isEmpty()) return env;
  return QDir(txt::ProgramDir()).filePath(QStringLiteral("dict.txt"));
}

bool LoadRepList() { return txt::LoadRepList(ToPath(DictFilePath()), arr_rep); }

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("编辑替换列表"));
  setFont(FontOf(QStringLiteral("Tahoma"), 11));
  setFixedSize(428, 331);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  btn1 = new QPushButton(QStringLiteral("确定"), this);
  btn1->setGeometry(0, 283, 428, 48);
  btn1->setFont(FontOf(QStringLiteral("微软雅黑"), 13));
  grp1 = new QGroupBox(QStringLiteral("字符串替换：原字符,替换字符"), this);
  grp1->setGeometry(0, 6, 211, 278);
  mmo_rep = MemoIn(grp1);
  GroupBox1 = new QGroupBox(QStringLiteral("正则匹配删除："), this);
  GroupBox1->setGeometry(215, 6, 211, 278);
  mmo_zz = MemoIn(GroupBox1);
  mmo_zz->setPlainText(kDefaultPattern);

  connect(btn1, &QPushButton::clicked, this, [this] { RunHandler(&TForm2::btn1Click); });
}

// Both the show and the button click enter their handlers through here, because an exception must
// not pass through Qt's event delivery.
void TForm2::RunHandler(void (TForm2::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromUtf8(e.what()));
  }
}

void TForm2::ShowErrorBox(const QString& message) {
  if (Form1)
    Form1->ShowErrorBox(message);
  else {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(txt::MsgText(txt::TMsg::kErrorTitle)), message,
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore after minimizing; reloading
  // then would overwrite edits not yet saved.
  if (!event->spontaneous()) RunHandler(&TForm2::FormShow);
}

void TForm2::FormShow() {
  // Centred on the main window's client area: the frames are not known yet at the first show.
  if (Form1) {
    QRect own = geometry();
    own.moveCenter(Form1->geometry().center());
    setGeometry(own);
  }
  raise();
  LoadRepList();
  // Without a dict.txt, arr_rep keeps its earlier rows and they are shown; with no rows at all the
  // memo keeps its text.
  if (arr_rep.empty()) return;
  QStringList lines;
  // A line without exactly one comma leaves a blank row at the end of arr_rep, which appears here
  // as a lone comma.
  for (const txt::TRepPair& row : arr_rep) lines << FromU16(row.find) + QLatin1Char(',') + FromU16(row.repl);
  mmo_rep->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm2::SaveRepLists() {
  // The new dict.txt is written beside the old one, which stays when the write fails.
  const txt::TLineList lines = MemoLinesBeforeEmpty(mmo_rep);
  arr_rep = txt::RepListFromLines(lines);
  // The lines go out as typed, including those that gave no pair. A throw here skips the two steps
  // below, so arr_zz keeps its old patterns.
  txt::SaveRepLines(ToPath(DictFilePath()), lines);
  arr_zz = MemoLinesBeforeEmpty(mmo_zz);
  close();
}

void TForm2::btn1Click() { SaveRepLists(); }
