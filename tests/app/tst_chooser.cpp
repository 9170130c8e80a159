// The program's own open and folder dialogs, driven as a user would: names in GBK (not
// UTF-8) are listed and chosen under their own bytes, for the import, the output folder
// and the Word batch's folder. Every user file is as it was afterwards (md5). The keys
// of the list and the location box as in desktop dialogs; Return in the box and the Ok
// button take what the box says unless it is the listed folder or the list's selection.
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "../engine/import/docx_fixture.h"
#include "filechooser.h"
#include "form1.h"
#include "statusbar.h"

namespace {

// The window with its real dialogs; only the error box is collected.
class TChooserForm : public TForm1 {
 public:
  TChooserForm() : TForm1(nullptr, false) {}
  void ShowErrorBox(const QString& message) override { Errors << message; }
  QStringList Errors;
};

bool Spit(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0;
}

std::string Slurp(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

QByteArray Md5(const std::string& path) {
  const std::string bytes = Slurp(path);
  return QCryptographicHash::hash(QByteArray(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Md5).toHex();
}

const std::string kA = "\xB0\xA1";          // 啊 in GBK
const std::string kChinese = "\xD6\xD0\xCE\xC4";  // 中文 in GBK

}  // namespace

class TstChooser : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir FDir;
  std::string FRoot;  // FDir's path as bytes, with a trailing '/'
  QTemporaryDir FKeys;  // sub/inner.txt, other/o.txt, a1.txt, a2.txt, s.txt, 中文.txt
  QTemporaryDir FWord;  // A/a.docx, B/b.docx
  TChooserForm* FMain = nullptr;

  // Answers the next dialog: fn gets it once it is shown.
  void WhenShown(const std::function<void(TFileChooser*)>& fn) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer, fn] {
      auto* dialog = qobject_cast<TFileChooser*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      fn(dialog);
    });
    timer->start(10);
  }
  static void GoTo(TFileChooser* d, const QString& folder) {
    d->Location->setText(folder);
    QTest::keyClick(d->Location, Qt::Key_Return);
  }
  static QStringList Shown(TFileChooser* d) {
    QStringList names;
    for (int i = 0; i < d->List->count(); ++i) names << d->List->item(i)->text();
    return names;
  }
  static void Select(TFileChooser* d, const QStringList& names) {
    for (int i = 0; i < d->List->count(); ++i) d->List->item(i)->setSelected(names.contains(d->List->item(i)->text()));
  }
  QString Root() const { return FDir.path(); }
  // {K} Keys(), {G} the GBK folder under Root(), {K-url} {G-url} the same as file:// addresses.
  QString Expand(QString text) const {
    const QByteArray gbk = QByteArray::fromStdString(FRoot + kChinese);
    const QByteArray keys = QFile::encodeName(Keys());
    return text.replace(QLatin1String("{K-url}"), QString::fromLatin1("file://" + keys.toPercentEncoding("/")))
        .replace(QLatin1String("{G-url}"), QString::fromLatin1("file://" + gbk.toPercentEncoding("/")))
        .replace(QLatin1String("{K}"), Keys())
        .replace(QLatin1String("{G}"), PathFromBytes(gbk));
  }
  QString Keys(const QString& name = QString()) const {
    return name.isEmpty() ? FKeys.path() : FKeys.filePath(name);
  }
  static QStringList Imported() {
    QStringList paths;
    for (const TFileEntry& e : arr_files) paths << FromU16(e[2]);
    return paths;
  }
  static QListWidgetItem* Item(TFileChooser* d, const QString& text) {
    const QList<QListWidgetItem*> found = d->List->findItems(text, Qt::MatchExactly);
    return found.value(0);
  }
  std::map<std::string, QByteArray> Sums() const {
    std::map<std::string, QByteArray> sums;
    for (const std::string& name : std::initializer_list<std::string>{kA + ".txt", "b.TXT", "c.doc", kChinese + "/" + kA + ".docx", kChinese + "/d.txt"})
      sums[name] = Md5(FRoot + name);
    return sums;
  }

 private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("TXTTOOL_INI", FDir.filePath(QStringLiteral("TxtTool.ini")).toUtf8());
    qputenv("TXTTOOL_DICT", FDir.filePath(QStringLiteral("dict.txt")).toUtf8());
    qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("data")).toUtf8());
    FRoot = QFile::encodeName(FDir.path()).toStdString() + "/";
    QVERIFY(Spit(FRoot + kA + ".txt", "abc"));
    QVERIFY(Spit(FRoot + "b.TXT", "\xE4\xB8\xAD\xE6\x96\x87"));
    QVERIFY(Spit(FRoot + "c.doc", "not listed for an import"));
    QVERIFY(::mkdir((FRoot + kChinese).c_str(), 0755) == 0);
    const std::string docx = docxtest::MakeDocx("<w:p><w:r><w:t>inside</w:t></w:r></w:p>");
    QVERIFY(Spit(FRoot + kChinese + "/" + kA + ".docx", docx));
    QVERIFY(Spit(FRoot + kChinese + "/d.txt", "d"));
    QVERIFY(FKeys.isValid());
    QVERIFY(QDir(FKeys.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QDir(FKeys.path()).mkdir(QStringLiteral("other")));
    for (const char* name : {"sub/inner.txt", "other/o.txt", "a1.txt", "a2.txt", "s.txt", "中文.txt"})
      QVERIFY(Spit(QFile::encodeName(Keys(QString::fromUtf8(name))).toStdString(), "k"));
    QVERIFY(FWord.isValid());
    for (const char* folder : {"A", "B"}) {
      QVERIFY(QDir(FWord.path()).mkdir(QLatin1String(folder)));
      const std::string text = std::string("in ") + folder;
      QVERIFY(Spit(QFile::encodeName(FWord.path()).toStdString() + "/" + folder + "/" +
                       static_cast<char>(folder[0] + 'a' - 'A') + ".docx",
                   docxtest::MakeDocx("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>")));
    }
  }
  void cleanupTestCase() {
    std::error_code ec;
    std::filesystem::remove_all(FRoot, ec);  // QTemporaryDir cannot remove names that are not UTF-8
  }
  void init() {
    FMain = new TChooserForm;
    FMain->show();
  }
  void cleanup() {
    delete FMain;
    FMain = nullptr;
  }

  void importListsAndTakesNamesThatAreNotUtf8() {
    const auto before = Sums();
    QStringList shown;
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Root());
      shown = Shown(d);
      Select(d, {QStringLiteral("\uFFFD\uFFFD.txt"), QStringLiteral("b.TXT")});
      QTest::mouseClick(d->Ok, Qt::LeftButton);
    });
    FMain->MenuItem1->trigger();
    // Folders first; only .txt names (any case); the GBK names shown with U+FFFD.
    QCOMPARE(shown, (QStringList{QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD"), QStringLiteral("b.TXT"),
                                 QStringLiteral("\uFFFD\uFFFD.txt")}));
    QCOMPARE(arr_files.size(), size_t{2});
    QCOMPARE(ToPath(FromU16(arr_files[0][2])), FRoot + "b.TXT");
    QCOMPARE(ToPath(FromU16(arr_files[1][2])), FRoot + kA + ".txt");
    QCOMPARE(FMain->CellText(2, 1), QStringLiteral("\uFFFD\uFFFD.txt"));
    QCOMPARE(FMain->CellText(2, 3), QStringLiteral("3"));  // read under its bytes
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(Sums(), before);
  }

  // Into a GBK-named folder by a double click, a file there by a double click.
  void importFromAFolderNamedInGbk() {
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Root());
      QListWidgetItem* folder = d->List->item(0);
      QCOMPARE(folder->text(), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD"));
      emit d->List->itemActivated(folder);
      QCOMPARE(Shown(d), QStringList{QStringLiteral("d.txt")});
      QCOMPARE(ToPath(d->Folder()), FRoot + kChinese);
      emit d->List->itemActivated(d->List->item(0));
    });
    FMain->MenuItem1->trigger();
    QCOMPARE(arr_files.size(), size_t{1});
    QCOMPARE(ToPath(FromU16(arr_files[0][2])), FRoot + kChinese + "/d.txt");
  }

  // Click a file, Ctrl+A, Return: every file listed is taken, as "打开" takes them.
  void returnTakesTheWholeSelection() {
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Keys());
      QTest::mouseClick(d->List->viewport(), Qt::LeftButton, {},
                        d->List->visualItemRect(Item(d, QStringLiteral("a2.txt"))).center());
      QTest::keyClick(d->List, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(d->List, Qt::Key_Return);
    });
    FMain->MenuItem1->trigger();
    QStringList want;
    for (const char* name : {"a1.txt", "a2.txt", "s.txt", "中文.txt"}) want << Keys(QString::fromUtf8(name));
    QStringList got = Imported();
    got.sort();
    want.sort();
    QCOMPARE(got, want);
  }

  // On opening the box has the focus and its text selected: what is typed replaces it.
  void locationBoxTakesTypedPathsAndNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("chosen");  // in the listed folder
    QTest::newRow("full path") << Keys(QStringLiteral("a1.txt")) << QStringList{"a1.txt"};
    QTest::newRow("name in the listed folder") << "a2.txt" << QStringList{"a2.txt"};
    QTest::newRow("Chinese name") << "中文.txt" << QStringList{"中文.txt"};
    QTest::newRow("relative path") << "sub/inner.txt" << QStringList{"sub/inner.txt"};
    QTest::newRow("two quoted names") << "\"s.txt\" \"a1.txt\"" << QStringList{"s.txt", "a1.txt"};
  }
  void locationBoxTakesTypedPathsAndNames() {
    QFETCH(QString, typed);
    QFETCH(QStringList, chosen);
    bool focused = false, selected = false;
    WhenShown([&](TFileChooser* d) {
      focused = d->focusWidget() == d->Location;
      selected = !d->Location->text().isEmpty() && d->Location->selectedText() == d->Location->text();
      QTest::keyClicks(d->Location, Keys(QStringLiteral("sub")));  // replaces the folder shown
      QTest::keyClick(d->Location, Qt::Key_Return);
      QCOMPARE(d->Folder(), Keys(QStringLiteral("sub")));
      QTest::keyClick(d->Location, Qt::Key_Up, Qt::AltModifier);
      QCOMPARE(d->Folder(), Keys());
      QVERIFY(d->isVisible());
      QVERIFY(d->Location->hasSelectedText());
      d->Location->insert(typed);  // as typed: it replaces the selected text (keyClicks is ASCII only)
      QTest::keyClick(d->Location, Qt::Key_Return);
    });
    FMain->MenuItem1->trigger();
    QVERIFY(focused);
    QVERIFY(selected);
    QStringList want;
    for (const QString& name : chosen) want << Keys(name);
    QCOMPARE(Imported(), want);
  }

  // What cannot be taken is said in the dialog, which stays open and chooses nothing.
  void locationBoxSaysWhatIsMissing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");  // %1: the listed folder
    QTest::newRow("name") << "nope.txt" << "“%1/nope.txt”不存在。";
    QTest::newRow("path") << "/no/such/dir/a.txt" << "“/no/such/dir/a.txt”不存在。";
    QTest::newRow("one of two names") << "\"a1.txt\" \"gone.txt\"" << "“%1/gone.txt”不存在。";
    QTest::newRow("a folder among names") << "\"a1.txt\" \"sub\"" << "“%1/sub”是文件夹，不能和文件一起打开。";
  }
  void locationBoxSaysWhatIsMissing() {
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QString shown;
    bool open = false;
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Keys());
      QVERIFY(d->Note->isHidden());
      d->Location->setText(typed);
      QTest::keyClick(d->Location, Qt::Key_Return);
      open = d->isVisible();
      shown = d->Note->isVisible() ? d->Note->text() : QString();
      QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    FMain->MenuItem1->trigger();
    QVERIFY(open);
    QCOMPARE(shown, note.arg(Keys()));
    QVERIFY(arr_files.empty());
  }

  // Backspace in the list and Alt+Up (in the list or the box) go to the parent folder.
  void parentFolderKeys() {
    QStringList after;
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Keys(QStringLiteral("sub")));
      d->List->setFocus();
      QTest::keyClick(d->List, Qt::Key_Backspace);
      after << d->Folder();
      GoTo(d, Keys(QStringLiteral("sub")));
      QTest::keyClick(d->Location, Qt::Key_Up, Qt::AltModifier);
      after << d->Folder();
      GoTo(d, Keys(QStringLiteral("sub")));
      QTest::keyClick(d->List, Qt::Key_Up, Qt::AltModifier);
      after << d->Folder();
      QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    FMain->MenuItem1->trigger();
    QCOMPARE(after, (QStringList{Keys(), Keys(), Keys()}));
    QVERIFY(arr_files.empty());
  }

  // Letters typed in the list go to the first name that starts with them, from the top.
  void typingInTheListFindsTheFirstName() {
    QStringList current;
    WhenShown([&](TFileChooser* d) {
      GoTo(d, Keys());
      d->List->setFocus();
      d->List->setCurrentRow(0);
      for (const char* typed : {"s", ".", "t"}) {
        QTest::keyClicks(d->List, QString::fromUtf8(typed));
        current << (d->List->currentItem() ? d->List->currentItem()->text() : QString());
      }
      QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    FMain->MenuItem1->trigger();
    // "sub" is first though it is where the list stood; then "s." and "s.t" go on.
    QCOMPARE(current, (QStringList{"sub", "s.txt", "s.txt"}));
  }

  void cancelChoosesNothing() {
    WhenShown([&](TFileChooser* d) { QTest::mouseClick(d->Cancel, Qt::LeftButton); });
    FMain->MenuItem1->trigger();
    QVERIFY(arr_files.empty());
  }

  void outputFolderNamedInGbk() {
    WhenShown([&](TFileChooser* d) {
      QVERIFY(d->Open(Root()));
      QCOMPARE(Shown(d), QStringList{QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")});  // folders only
      Select(d, {QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")});
      QTest::mouseClick(d->Ok, Qt::LeftButton);
    });
    QTest::mouseClick(FMain->btn_save, Qt::LeftButton);
    QCOMPARE(ToPath(FMain->edt_save->text()), FRoot + kChinese + "/");
  }

  // The Word batch's folder chosen as the folder the dialog is in (nothing selected).
  void wordFolderNamedInGbk() {
    const auto before = Sums();
    WhenShown([&](TFileChooser* d) {
      QVERIFY(d->Open(Root()));
      d->List->setCurrentRow(0);
      emit d->List->itemActivated(d->List->item(0));
      d->List->clearSelection();
      QTest::mouseClick(d->Ok, Qt::LeftButton);
    });
    QTest::mouseClick(FMain->Button2, Qt::LeftButton);
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(FMain->stat1->PanelText(0), QStringLiteral("Word转txt任务完成！"));
    QCOMPARE(Slurp(FRoot + kChinese + "/" + kA + ".docx.txt"), std::string("inside"));
    QCOMPARE(Sums(), before);
  }

  // What Return in the box or the Ok button takes: the box's text when the user put it
  // there, else the list's selection.
  void boxOrSelection_data() {
    QTest::addColumn<bool>("folders");         // the folder dialog, else the open dialog
    QTest::addColumn<QString>("listed");       // under Keys()
    QTest::addColumn<QStringList>("selected");  // in the list, before typing
    QTest::addColumn<QString>("typed");        // Expand()ed
    QTest::addColumn<bool>("button");          // else Return in the box
    QTest::addColumn<QStringList>("chosen");   // Expand()ed
    QTest::addColumn<QString>("note");         // Expand()ed; empty: none
    QTest::addColumn<QString>("listedAfter");  // under Keys(), while the dialog is open
    const bool files = false, folders = true, ret = false, button = true;
    const QStringList none;
    auto row = [](const char* name, bool mode, const QString& listed, const QStringList& selected, const QString& typed,
                  bool how, const QStringList& chosen, const QString& note, const QString& after) {
      QTest::newRow(name) << mode << listed << selected << typed << how << chosen << note << after;
    };
    row("files: a name over the selection", files, "", {"a1.txt"}, "a2.txt", button, {"{K}/a2.txt"}, "", "");
    row("files: a name, nothing selected", files, "", none, "s.txt", button, {"{K}/s.txt"}, "", "");
    row("files: quoted names over the selection", files, "", {"a1.txt"}, "\"s.txt\" \"a2.txt\"", button,
        {"{K}/s.txt", "{K}/a2.txt"}, "", "");
    row("files: a folder is opened", files, "", {"a1.txt"}, "sub", button, none, "", "sub");
    row("files: ~/name", files, "sub", none, "~/a1.txt", ret, {"{K}/a1.txt"}, "", "sub");
    row("files: ~ is opened", files, "sub", none, "~", button, none, "", "");
    row("files: file address", files, "sub", {"inner.txt"}, "{K-url}/%E4%B8%AD%E6%96%87.txt", ret, {"{K}/中文.txt"},
        "", "");
    row("files: file address in GBK bytes", files, "", none, "{G-url}/d.txt", ret, {"{G}/d.txt"}, "", "");
    row("files: name before the quotes", files, "", none, "nosuch.txt\"a1.txt\" \"s.txt\"", ret, none,
        "双引号外的“nosuch.txt”无法取用：几个名称请各用双引号括起。", "");
    row("files: name after the quotes", files, "", {"a2.txt"}, "\"a1.txt\" s.txt", button, none,
        "双引号外的“s.txt”无法取用：几个名称请各用双引号括起。", "");
    row("files: missing name over the selection", files, "", {"a1.txt"}, "nosuch.txt", button, none,
        "“{K}/nosuch.txt”不存在。", "");
    row("files: address of another host", files, "", none, "file://elsewhere/tmp/a.txt", ret, none,
        "“file://elsewhere/tmp/a.txt”不是本机上的路径。", "");
    row("folder: a path over the listed one", folders, "", none, "{K}/other", button, {"{K}/other"}, "", "");
    row("folder: a name", folders, "", none, "other", ret, {"{K}/other"}, "", "");
    row("folder: a name over the selection", folders, "", {"sub"}, "other", button, {"{K}/other"}, "", "");
    row("folder: ~/name", folders, "other", none, "~/sub", ret, {"{K}/sub"}, "", "");
    row("folder: file address", folders, "", none, "{K-url}/other/", button, {"{K}/other"}, "", "");
    row("folder: a file", folders, "", none, "a1.txt", ret, none, "“{K}/a1.txt”不是文件夹。", "");
    row("folder: two names", folders, "", none, "\"sub\" \"other\"", ret, none, "只能选择一个文件夹。", "");
    row("folder: missing over the selection", folders, "", {"sub"}, "nosuch", ret, none, "“{K}/nosuch”不存在。", "");
  }
  void boxOrSelection() {
    QFETCH(bool, folders);
    QFETCH(QString, listed);
    QFETCH(QStringList, selected);
    QFETCH(QString, typed);
    QFETCH(bool, button);
    QFETCH(QStringList, chosen);
    QFETCH(QString, note);
    QFETCH(QString, listedAfter);
    struct THome {  // HOME is Keys() while the row runs
      const QByteArray old = qgetenv("HOME");
      ~THome() { qputenv("HOME", old); }
    } home;
    qputenv("HOME", QFile::encodeName(Keys()));
    TFileChooser d(FMain, QStringLiteral("t"), folders ? TFileChooser::TMode::kFolder : TFileChooser::TMode::kFiles,
                   folders ? QString() : QStringLiteral("*.txt"));
    d.show();
    QVERIFY(d.Open(Keys(listed)));
    Select(&d, selected);
    QCOMPARE(d.List->selectedItems().size(), selected.size());
    d.Location->setFocus();
    d.Location->selectAll();
    d.Location->insert(Expand(typed));
    if (button)
      QTest::mouseClick(d.Ok, Qt::LeftButton);
    else
      QTest::keyClick(d.Location, Qt::Key_Return);
    QStringList want;
    for (const QString& path : chosen) want << Expand(path);
    QCOMPARE(d.result() == QDialog::Accepted ? d.Chosen() : QStringList(), want);
    if (!want.isEmpty()) return;
    QVERIFY(d.isVisible());
    QCOMPARE(d.Folder(), Keys(listedAfter));
    QCOMPARE(d.Note->isVisible() ? d.Note->text() : QString(), Expand(note));
    if (note.isEmpty()) return;
    // The text that was not taken is selected: what is typed next replaces it.
    QCOMPARE(d.focusWidget(), d.Location);
    QCOMPARE(d.Location->selectedText(), d.Location->text());
    QTest::keyClicks(d.Location, QStringLiteral("x"));
    QCOMPARE(d.Location->text(), QStringLiteral("x"));
  }

  // Clicking in the list puts its names into the box; what the box then says is taken.
  void clickedNamesGoIntoTheBox_data() {
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QStringList>("clicked");  // the first clicked, the others Ctrl+clicked
    QTest::addColumn<bool>("button");          // else Return in the box
    QTest::addColumn<QString>("box");
    QTest::newRow("files, Return") << false << QStringList{"a2.txt", "a1.txt"} << false << "\"a1.txt\" \"a2.txt\"";
    QTest::newRow("files, button") << false << QStringList{"s.txt"} << true << "s.txt";
    QTest::newRow("folder, Return") << true << QStringList{"other"} << false << "other";
    QTest::newRow("folder, button") << true << QStringList{"sub"} << true << "sub";
  }

  // A name clicked into the box, then the selection cleared: the name the
  // box still shows is taken, by the button as by Return.
  void deselectedNameInTheBoxIsTaken_data() {
    QTest::addColumn<bool>("button");  // else Return in the box
    QTest::newRow("Return") << false;
    QTest::newRow("button") << true;
  }
  void deselectedNameInTheBoxIsTaken() {
    QFETCH(bool, button);
    QString shown;
    WhenShown([&](TFileChooser* d) {
      QVERIFY(d->Open(Keys()));
      QListWidgetItem* item = Item(d, QStringLiteral("s.txt"));
      QVERIFY(item);
      QTest::mouseClick(d->List->viewport(), Qt::LeftButton, Qt::NoModifier, d->List->visualItemRect(item).center());
      d->List->clearSelection();
      shown = d->Location->text();
      if (button)
        QTest::mouseClick(d->Ok, Qt::LeftButton);
      else
        QTest::keyClick(d->Location, Qt::Key_Return);
      if (d->isVisible()) QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    FMain->MenuItem1->trigger();
    QCOMPARE(shown, QStringLiteral("s.txt"));
    QCOMPARE(Imported(), QStringList{Keys(QStringLiteral("s.txt"))});
  }
  void clickedNamesGoIntoTheBox() {
    QFETCH(bool, folders);
    QFETCH(QStringList, clicked);
    QFETCH(bool, button);
    QFETCH(QString, box);
    QString shown;
    WhenShown([&](TFileChooser* d) {
      QVERIFY(d->Open(Keys()));
      d->Location->setText(QStringLiteral("a2.txt"));  // typed, then the list clicked
      for (const QString& name : clicked) {
        QListWidgetItem* item = Item(d, name);
        QVERIFY(item);
        QTest::mouseClick(d->List->viewport(), Qt::LeftButton,
                          name == clicked.front() ? Qt::NoModifier : Qt::ControlModifier,
                          d->List->visualItemRect(item).center());
      }
      shown = d->Location->text();
      if (button)
        QTest::mouseClick(d->Ok, Qt::LeftButton);
      else
        QTest::keyClick(d->Location, Qt::Key_Return);
      if (d->isVisible()) QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    QStringList got;
    if (folders) {
      QTest::mouseClick(FMain->btn_save, Qt::LeftButton);
      got << FMain->edt_save->text();
    } else {
      FMain->MenuItem1->trigger();
      got = Imported();
    }
    QCOMPARE(shown, box);
    QStringList want;
    for (const QString& name : TFileChooser::TypedNames(box)) want << Keys(name) + (folders ? "/" : "");
    QCOMPARE(got, want);
  }

  // The Word batch converts the folder typed, not the one listed.
  void wordBatchIntoATypedFolder_data() {
    QTest::addColumn<bool>("button");  // else Return in the box
    QTest::newRow("Return") << false;
    QTest::newRow("button") << true;
  }
  void wordBatchIntoATypedFolder() {
    QFETCH(bool, button);
    const QString a = FWord.filePath(QStringLiteral("A")), b = FWord.filePath(QStringLiteral("B"));
    QFile::remove(b + QStringLiteral("/b.docx.txt"));
    WhenShown([&](TFileChooser* d) {
      QVERIFY(d->Open(a));
      d->Location->selectAll();
      QTest::keyClicks(d->Location, b);
      if (button)
        QTest::mouseClick(d->Ok, Qt::LeftButton);
      else
        QTest::keyClick(d->Location, Qt::Key_Return);
      if (d->isVisible()) QTest::mouseClick(d->Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(FMain->Button2, Qt::LeftButton);
    QCOMPARE(FMain->Errors, QStringList());
    QCOMPARE(FMain->stat1->PanelText(0), QStringLiteral("Word转txt任务完成！"));
    QCOMPARE(Slurp(QFile::encodeName(b).toStdString() + "/b.docx.txt"), std::string("in B"));
    QCOMPARE(QDir(a).entryList(QDir::Files), QStringList{"a.docx"});
  }
};

QTEST_MAIN(TstChooser)
#include "tst_chooser.moc"
