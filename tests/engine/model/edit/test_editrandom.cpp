// Random edit sequences checked against a reference model of plain strings:
// after each step every paragraph's text, the body's plain text, the run
// invariants and the other selections' positions are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editdoc.h"
#include "model/zeqlogselection.h"
#include "model/zeqrevision.h"

namespace {

// ---- reference model -------------------------------------------------------------------

struct TRList;
// One item of the reference: a paragraph with Text, or a table with Rows when Table is set. The
// other field is left empty.
struct TRNode {
  bool Table = false;
  std::u16string Text;
  std::vector<std::vector<TRList>> Rows;  // rows of cells
};
// A paragraph list, either the body or one cell. Cells hold lists again, so the reference can nest
// as the document does.
struct TRList {
  std::vector<TRNode> Nodes;
  bool Covered = false;  // a cell covered by a merge: no text, never stepped into
};
// The place of a reference paragraph as list and index. It goes stale once nodes before it in the
// list are inserted or erased, and a reference from Text() does so when Nodes reallocates.
struct TRPara {
  TRList* List;
  size_t Index;
  std::u16string& Text() const { return List->Nodes[Index].Text; }
};

// Appends the paragraphs in document order, going into cells row by row; a table gets no entry
// itself. The index in AOut is the flow number used by the positions, so it must match the order
// of ModelFlow. AOut is not cleared first.
void Flow(TRList& AList, std::vector<TRPara>& AOut) {
  for (size_t i = 0; i < AList.Nodes.size(); ++i) {
    TRNode& n = AList.Nodes[i];
    if (!n.Table) {
      AOut.push_back({&AList, i});
      continue;
    }
    for (auto& row : n.Rows)
      for (auto& cell : row)
        if (!cell.Covered) Flow(cell, AOut);
  }
}

// Builds the expected plain text: CR LF between items and between rows, a tab between cells. A
// covered cell gives no text but keeps its tab, so "a", a covered cell and "b" come out as "a",
// two tabs, "b".
void Render(const TRList& AList, std::u16string& AOut) {
  for (size_t i = 0; i < AList.Nodes.size(); ++i) {
    if (i) AOut += u"\r\n";
    const TRNode& n = AList.Nodes[i];
    if (!n.Table) {
      AOut += n.Text;
      continue;
    }
    for (size_t r = 0; r < n.Rows.size(); ++r) {
      if (r) AOut += u"\r\n";
      for (size_t c = 0; c < n.Rows[r].size(); ++c) {
        if (c) AOut += u'\t';
        if (!n.Rows[r][c].Covered) Render(n.Rows[r][c], AOut);
      }
    }
  }
}

// ---- the document under test -------------------------------------------------------------

std::vector<TZEQLogPara*> ModelFlow(const TZEQLogParas& ABody) {
  // The model's counterpart of Flow: Next() leads on through table cells, so entry i here is
  // paired with entry i there. The pointers hold only until an edit removes a paragraph.
  std::vector<TZEQLogPara*> out;
  for (TZEQLogPara* p = ABody.First(); p; p = p->Next()) out.push_back(p);
  return out;
}

// Compares addresses without reading the paragraph; -1 means it is not in the flow.
int32_t FlowIndex(const std::vector<TZEQLogPara*>& AFlow, const TZEQLogPara* APara) {
  for (size_t i = 0; i < AFlow.size(); ++i)
    if (AFlow[i] == APara) return int32_t(i);
  return -1;
}

// Holds a document and its reference, applies each random edit to both and compares them. All
// choices come from one seeded generator, so a seed repeats its run; an added or removed Pick
// changes everything drawn after it.
class THarness {
 public:
  explicit THarness(uint32_t ASeed) : FRnd(ASeed) {
    Build();
    for (int i = 0; i < 3; ++i) FSels.Add();
  }

  // One random edit; false (with a message) when the model left the reference.
  bool Step(std::string& AWhat) {
    {
      // Accepted deletions and table edits can take the last paragraph away, and RandomPos needs
      // at least one to choose from.
      std::vector<TRPara> flow;
      Flow(FRef, flow);
      if (flow.empty()) AddPara(D.Body(), FRef);  // somewhere to place a position
    }
    // Taken on every step, because whether it is needed is known only after the edit.
    const std::string before = Dump();
    // Must come before the edit: the selection operations read the ranges set here, and FEdited
    // and FExpect are reset for Check.
    PlaceSelections();
    // Of the 21 values, 18 and 20 have no case of their own and go to TableEdit. Deleting between
    // positions and editing a selection also have two values each.
    const int op = Pick(0, 20);
    // An operation that finds its range unsuitable returns without setting this; Check then
    // compares a document that was not edited.
    FLast.clear();
    switch (op) {
      case 0: TypeText(); break;
      case 1: DeleteInPara(); break;
      case 2: case 3: DeleteBetween(false); break;
      case 4: Split(); break;
      case 5: Merge(); break;
      case 6: case 7: SelectionEdit(); break;
      case 8: Format(); break;
      case 9: InsertAtom(); break;
      case 10: Paste(); break;
      case 11: TrackedDelete(); break;
      case 12: DeleteBetween(true); break;
      case 13: SelectionsDelete(); break;
      case 14: BookmarkText(); break;
      case 15: MakeBookmark(); break;
      case 16: SplitParas(); break;
      case 17: TrackedDeleteAccepted(); break;
      case 19: SelectionsSetText(); break;
      default: TableEdit(); break;
    }
    AWhat = FLast;
    if (Check(AWhat)) return true;
    AWhat += "\nbefore:\n" + before + "after:\n" + Dump();
    return false;
  }

  // The flow's paragraphs: the model's runs and the reference's text.
  std::string Dump() {
    // Keeps the message plain ASCII: a tab shows as \t and other wide characters as a question
    // mark.
    auto narrow = [](std::u16string_view S) {
      std::string o;
      for (char16_t c : S) o += c < 128 ? (c == u'\t' ? std::string("\\t") : std::string(1, char(c))) : std::string("?");
      return o;
    };
    std::string o = "  items:";
    for (int32_t i = 0; i < D.Body().Count(); ++i) {
      const TZEQLogParaItem* it = D.Body().GetItems(i);
      // P is a paragraph, T a table followed by its number of rows.
      if (it->Type_() == alptPara) o += " P";
      else o += " T" + std::to_string(static_cast<const TZEQTable*>(it)->Count());
    }
    o += "\n";
    // The first table's cells: paragraphs in the model and the reference, "c" when covered.
    for (int32_t i = 0; i < D.Body().Count(); ++i)
      if (D.Body().GetItems(i)->Type_() == alptTable) {
        const TZEQTable* t = D.Body().GetTables(i);
        o += "  model cells:";
        for (int32_t r = 0; r < t->Count(); ++r) {
          o += " |";
          for (int32_t k = 0; k < t->GetRows(r)->Count(); ++k)
            o += " " + std::to_string(t->GetRows(r)->GetCells(k)->Paras()->Count()) + (t->GetRows(r)->GetCells(k)->Merged() ? "c" : "");
        }
        o += "\n";
        break;
      }
    for (const TRNode& n : FRef.Nodes)
      if (n.Table) {
        o += "  ref cells:  ";
        for (const auto& row : n.Rows) {
          o += " |";
          for (const auto& cell : row) o += " " + std::to_string(cell.Nodes.size()) + (cell.Covered ? "c" : "");
        }
        o += "\n";
        break;
      }
    std::vector<TRPara> ref;
    Flow(FRef, ref);
    std::vector<TZEQLogPara*> flow = ModelFlow(D.Body());
    // Runs to the longer of the two flows, so that surplus paragraphs on either side show up.
    for (size_t i = 0; i < std::max(ref.size(), flow.size()); ++i) {
      o += "  " + std::to_string(i) + (i < flow.size() && flow[i]->Cell() ? " cell " : " ") + "[";
      if (i < flow.size()) o += narrow(Shape(flow[i]));
      o += "] '";
      if (i < ref.size()) o += narrow(ref[i].Text());
      o += "'\n";
    }
    return o;
  }

  TEditDoc D;

 private:
  // Both ends are included, and B must not be less than A.
  int Pick(int A, int B) { return std::uniform_int_distribution<int>(A, B)(FRnd); }

  // No word is empty or contains a line break, so typing one never adds a paragraph. Moved relies
  // on that.
  std::u16string Word() {
    static const char16_t* words[] = {u"a", u"bc", u"def", u" ", u"xy z", u"\u4E2D\u6587"};
    return words[Pick(0, 5)];
  }

  void Build() {
    const int n = Pick(2, 5);
    for (int i = 0; i < n; ++i) AddPara(D.Body(), FRef);
    // From 0 to n, so the table can stand before, between or after the paragraphs.
    const int at = Pick(0, n);
    TZEQTable* t = D.Body().InsertTable(at);
    const int rows = Pick(1, 3), cols = Pick(1, 3);
    t->AddRows(cols, rows);
    TRNode tn;
    tn.Table = true;
    // Sized like the model's table, with cells that have no paragraphs yet.
    tn.Rows.assign(size_t(rows), std::vector<TRList>(size_t(cols)));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // The model takes the column first, the reference the row first.
        TZEQLogParas& cell = *t->GetCells(c, r)->Paras();
        // Drops whatever paragraphs the new cell may have, so that it starts as empty as its
        // counterpart.
        cell.Clear();
        const int k = Pick(1, 2);
        for (int i = 0; i < k; ++i) AddPara(cell, tn.Rows[size_t(r)][size_t(c)]);
      }
    // Goes in at the index the model's table was given; both lists hold the same n paragraphs at
    // this point.
    FRef.Nodes.insert(FRef.Nodes.begin() + at, std::move(tn));
    // The bookmark registry only knows names; the harness adds marks of its own.
  }

  // A paragraph of runs: plain, bold, a tab, a bookmark, a simple field.
  void AddPara(TZEQLogParas& AList, TRList& ARef) {
    // Appends the same paragraph to both sides. Runs that give no plain text, such as bookmarks,
    // leave no trace in the reference.
    TZEQLogPara* p = AList._Add();
    std::u16string text;
    const int runs = Pick(0, 4);
    for (int i = 0; i < runs; ++i) {
      switch (Pick(0, 4)) {
        case 0: {
          const std::u16string w = Word();
          p->AppendTextUncond(nullptr, w);
          text += w;
          break;
        }
        case 1: {
          TZEQCHPX bold(D.Editor->MasterCHP());
          bold.SetBold(true);
          const std::u16string w = Word();
          p->AppendTextUncond(&bold, w);
          text += w;
          break;
        }
        case 2:
          p->AppendTab(1);
          text += u'\t';
          break;
        case 3: p->AppendBookmark(NewName()); break;
        default: {
          const std::u16string w = Word();
          // Only the field's result counts as text; the instruction stays out of the reference.
          p->AppendField(nullptr, w, u"MERGEFIELD x");
          text += w;
        }
      }
    }
    // Gives a paragraph that drew no runs an empty one, as the list's edits also leave behind.
    if (p->Count() == 0) p->AppendTextUncond(nullptr, u"");
    p->Runs()->UpdatePositions(0);
    ARef.Nodes.push_back(TRNode{false, text, {}});
  }

  std::u16string NewName() {
    const int n = FNames++;
    // The letter turns fastest, then the first digit, then the second: 0 gives mA00, 27 gives mB10
    // and 260 gives mA01. Names repeat after 2600.
    return u"m" + std::u16string(1, char16_t(u'A' + n % 26)) + char16_t(u'0' + n / 26 % 10) + char16_t(u'0' + n / 260 % 10);
  }

  // A random position: a flow paragraph and a character position in it.
  struct TPos {
    // An index into the flow, the same for the model and the reference while both agree.
    int32_t Flow;
    // Counts from 1: 1 is before the first character, length + 1 after the last.
    int32_t CP;
  };
  TPos RandomPos() {
    std::vector<TRPara> flow;
    Flow(FRef, flow);
    // Needs a flow that is not empty, which Step sees to.
    const int32_t f = Pick(0, int(flow.size()) - 1);
    return {f, Pick(1, int(flow[size_t(f)].Text().size()) + 1)};
  }
  // Looks the paragraph up afresh in the model. The number comes from the reference, so this is
  // called while both sides still have the same flow.
  TZEQLogPos ModelPos(const TPos& A) { return TZEQLogPos(ModelFlow(D.Body())[size_t(A.Flow)], A.CP); }
  // Strict: a position is not before itself, so ranges that merely touch are not apart by this
  // test.
  static bool Before(const TPos& A, const TPos& B) { return A.Flow < B.Flow || (A.Flow == B.Flow && A.CP < B.CP); }
  void Order(TPos& A, TPos& B) {
    if (Before(B, A)) std::swap(A, B);
  }
  // Describes the edit for the failure message. Check also searches the text for "Format", so the
  // operation names matter.
  void Note(const char* AOp, const TPos& A, const TPos* B = nullptr, std::u16string_view S = {}) {
    FLast = std::string(AOp) + " (" + std::to_string(A.Flow) + "," + std::to_string(A.CP) + ")";
    if (B) FLast += " (" + std::to_string(B->Flow) + "," + std::to_string(B->CP) + ")";
    if (!S.empty()) FLast += " len " + std::to_string(S.size());
  }

  // The reference's edits.
  TRPara RefPara(int32_t AFlow) {
    std::vector<TRPara> flow;
    Flow(FRef, flow);
    return flow[size_t(AFlow)];
  }
  // A must not be after B. Within one paragraph the characters between them go; otherwise the
  // result depends on whether both ends share a list.
  void RefDelete(TPos A, TPos B) {
    std::vector<TRPara> flow;
    Flow(FRef, flow);
    TRPara p1 = flow[size_t(A.Flow)], p2 = flow[size_t(B.Flow)];
    if (A.Flow == B.Flow) {
      p1.Text().erase(size_t(A.CP - 1), size_t(B.CP - A.CP));
      return;
    }
    // Ends in different lists cannot be joined: each paragraph in between loses its share of the
    // text but stays, even when it ends up empty.
    if (p1.List != p2.List) {
      for (int32_t f = A.Flow; f <= B.Flow; ++f) {
        std::u16string& t = flow[size_t(f)].Text();
        const size_t from = f == A.Flow ? size_t(A.CP - 1) : 0;
        const size_t to = f == B.Flow ? size_t(B.CP - 1) : t.size();
        t.erase(from, to - from);
      }
      return;
    }
    // In one list the two ends become one paragraph: "abc" and "def" cut at (0,2) and (1,3) give
    // "a" + "f".
    std::u16string joined = p1.Text().substr(0, size_t(A.CP - 1)) + p2.Text().substr(size_t(B.CP - 1));
    TRList* list = p1.List;
    // Removes the nodes after the first paragraph up to and including the last one, with any table
    // between them.
    list->Nodes.erase(list->Nodes.begin() + long(p1.Index) + 1, list->Nodes.begin() + long(p2.Index) + 1);
    list->Nodes[p1.Index].Text = joined;
  }
  void RefInsert(const TPos& A, std::u16string_view S) {
    // Text with CR LF splits paragraphs.
    TRPara p = RefPara(A.Flow);
    // The text behind the position is kept aside and goes after the last inserted piece: "abcd" at
    // 3 with "x", CR LF, "y" gives "abx" and "ycd".
    std::u16string tail = p.Text().substr(size_t(A.CP - 1));
    p.Text().erase(size_t(A.CP - 1));
    size_t at = 0, idx = p.Index;
    for (;;) {
      const size_t crlf = S.find(u"\r\n", at);
      p.List->Nodes[idx].Text += S.substr(at, crlf == std::u16string_view::npos ? std::u16string_view::npos : crlf - at);
      if (crlf == std::u16string_view::npos) break;
      at = crlf + 2;
      // The insertion may move the nodes, so the loop goes on by index and holds no reference
      // across it.
      p.List->Nodes.insert(p.List->Nodes.begin() + long(++idx), TRNode{});
    }
    p.List->Nodes[idx].Text += tail;
  }
  void RefSplit(const TPos& A) { RefInsert(A, u"\r\n"); }

  // ---- operations ----

  void TypeText() {
    const TPos a = RandomPos();
    const std::u16string s = Word();
    Note("InsertText", a, nullptr, s);
    ModelFlow(D.Body())[size_t(a.Flow)]->InsertText(s, a.CP, false);
    RefInsert(a, s);
  }

  void DeleteInPara() {
    TPos a = RandomPos();
    TPos b{a.Flow, Pick(1, int(RefPara(a.Flow).Text().size()) + 1)};
    Order(a, b);
    Note("Para.DeleteText", a, &b);
    TZEQLogPara* p = ModelFlow(D.Body())[size_t(a.Flow)];
    p->DeleteText(a.CP, b.CP, nullptr);
    // As the list's edits do, a paragraph keeps a run.
    if (p->Count() == 0) p->AppendTextUncond(nullptr, u"");
    RefDelete(a, b);
  }

  void DeleteBetween(bool AViaCellList) {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    Note(AViaCellList ? "Paras.DeleteText(cell list)" : "Paras.DeleteText", a, &b);
    // Both positions are resolved before the deletion, which changes the flow they are looked up
    // in.
    TZEQLogPos pa = ModelPos(a), pb = ModelPos(b);
    // The call goes to the body or to the list that holds the start, possibly a cell's; the same
    // result is expected from both.
    TZEQLogParas* list = AViaCellList ? pa.Para()->Paras() : &D.Body();
    list->DeleteText(pa, pb);
    RefDelete(a, b);
  }

  void Split() {
    const TPos a = RandomPos();
    Note("SplitAtPos", a);
    // The body is asked even when the position lies in a cell.
    D.Body().SplitAtPos(ModelPos(a));
    RefSplit(a);
  }

  void Merge() {
    const TPos a = RandomPos();
    TZEQLogPara* p = ModelFlow(D.Body())[size_t(a.Flow)];
    Note("MergeNext", a);
    TZEQLogParas* list = p->Paras();
    const int32_t i = list->IndexOf(p);
    TRPara r = RefPara(a.Flow);
    // Called also when the paragraph is the last of its list or a table follows; the reference
    // then stays as it is, so the model must too.
    list->MergeNext(i);
    if (r.Index + 1 < r.List->Nodes.size() && !r.List->Nodes[r.Index + 1].Table) {
      r.Text() += r.List->Nodes[r.Index + 1].Text;
      r.List->Nodes.erase(r.List->Nodes.begin() + long(r.Index) + 1);
    }
  }

  // Puts each selection of the list on a random range and notes its text.
  void PlaceSelections() {
    FSelPos.clear();
    FSelText.clear();
    for (int32_t i = 0; i < FSels.Count(); ++i) {
      // Two times out of three both ends fall into one paragraph; otherwise the range may cross
      // paragraphs, cells or the table.
      TPos a = RandomPos(), b = Pick(0, 2) ? TPos{a.Flow, Pick(1, int(RefPara(a.Flow).Text().size()) + 1)} : RandomPos();
      Order(a, b);
      FSels.GetItems(i)->FirstPos().Assign(ModelPos(a));
      FSels.GetItems(i)->LastPos().Assign(ModelPos(b));
      FSelPos.push_back({a, b});
      // Kept from before the edit, so that Check can see whether a range apart from the edited one
      // lost its text.
      FSelText.push_back(FSels.GetItems(i)->PlainText());
    }
    // -1 means that the edit is not made through a selection. Check then leaves the selections
    // alone.
    FEdited = -1;
    FExpect.clear();
  }

  // The cells of one table the range ends in, when they differ.
  bool CellRange(const TPos& A, const TPos& B) {
    TZEQLogPos pa = ModelPos(A), pb = ModelPos(B);
    TZEQTableCell* c1 = pa.Para()->Cell();
    TZEQTableCell* c2 = pb.Para()->Cell();
    // Outside a table Cell() is null, so two body paragraphs count as the same cell, and one end
    // in the body with the other in a cell as different.
    return c1 != c2;
  }

  void RefEmptyCells(const TPos& A, const TPos& B) {
    // The harness's table is not nested: a rectangle of its cells each becomes one empty paragraph.
    TZEQLogPos pa = ModelPos(A), pb = ModelPos(B);
    TZEQTableCell* c1 = pa.Para()->Cell();
    TZEQTableCell* c2 = pb.Para()->Cell();
    // The ends may be any two corners: from row 0, column 2 to row 2, column 0 still gives rows 0
    // to 2 and columns 0 to 2.
    const int32_t r1 = std::min(c1->Row()->Index(), c2->Row()->Index()), r2 = std::max(c1->Row()->Index(), c2->Row()->Index());
    const int32_t k1 = std::min(c1->Index(), c2->Index()), k2 = std::max(c1->Index(), c2->Index());
    for (TRNode& n : FRef.Nodes)
      if (n.Table)
        for (int32_t r = r1; r <= r2 && r < int32_t(n.Rows.size()); ++r)
          for (int32_t k = k1; k <= k2 && k < int32_t(n.Rows[size_t(r)].size()); ++k)
            n.Rows[size_t(r)][size_t(k)].Nodes.assign(1, TRNode{});
  }

  void SelectionEdit() {
    const int32_t i = Pick(0, FSels.Count() - 1);
    TZEQLogSelection* s = FSels.GetItems(i);
    // Copied before the edit, since the reference is changed by the old positions and not by where
    // the selection moves.
    const TPos a = FSelPos[size_t(i)].first, b = FSelPos[size_t(i)].second;
    FEdited = i;
    const bool sameList = RefPara(a.Flow).List == RefPara(b.Flow).List;
    if (Pick(0, 1)) {
      // One time in four the text is empty, which makes the replacement a plain deletion.
      const std::u16string t = Pick(0, 3) ? Word() : u"";
      Note("Selection.SetPlainText", a, &b, t);
      Expect(a, b, int32_t(t.size()), sameList);
      s->SetPlainText(t);
      // A replacement is a deletion followed by an insertion at its start; that paragraph survives
      // the deletion, so a still points to the right place.
      RefDelete(a, b);
      if (!t.empty()) RefInsert(a, t);
      return;
    }
    Note("Selection.Delete", a, &b);
    TZEQLogPos pa = ModelPos(a), pb = ModelPos(b);
    TZEQTableCell* c1 = pa.Para()->Cell();
    TZEQTableCell* c2 = pb.Para()->Cell();
    const bool sameTable = c1 && c2 && c1->Table() == c2->Table();
    // Equal cells include the case of both ends in the body, where the table between them may go
    // as well.
    if (c1 == c2) Expect(a, b, 0, sameList);
    else if (!sameTable) Expect(a, a, 0, true);  // nothing happens
    if (c1 == c2) RefDelete(a, b);
    else if (sameTable) {
      FCellsEmptied = true;
      // Has to run before the model's Delete, because it reads the cells and their indexes from
      // the model.
      RefEmptyCells(a, b);
    }
    s->Delete();
  }

  // Where the other selections' positions belong after [A, B) gave way to
  // AInserted characters: before A they stay, inside they go to the end of
  // the new text (across lists to the last paragraph's start), from B on
  // they follow the text.
  static TPos Moved(const TPos& P, const TPos& A, const TPos& B, int32_t AInserted, bool ASameList) {
    // Joining within one list takes away the paragraphs after the first, those in cells between
    // them included; across lists none goes.
    const int32_t removed = ASameList ? B.Flow - A.Flow : 0;
    // A position right at the start of the range stays in front of the new text.
    if (Before(P, A) || (P.Flow == A.Flow && P.CP == A.CP)) return P;
    if (Before(P, B)) return ASameList ? TPos{A.Flow, A.CP + AInserted} : TPos{B.Flow, 1};
    // With A (1,3), B (2,2) and 4 characters inserted, (2,5) goes to (1,10), since 3 + 4 + 5 - 2
    // is 10. Across lists the end paragraph only loses its first B.CP - 1 characters.
    if (P.Flow == B.Flow) return ASameList ? TPos{A.Flow, A.CP + AInserted + P.CP - B.CP} : TPos{B.Flow, 1 + P.CP - B.CP};
    return {P.Flow - removed, P.CP};
  }
  // Must see the positions from before the edit. The edited selection gets an entry too, but Check
  // skips it.
  void Expect(const TPos& A, const TPos& B, int32_t AInserted, bool ASameList) {
    FExpect.assign(FSelPos.size(), {});
    for (size_t k = 0; k < FSelPos.size(); ++k)
      FExpect[k] = {Moved(FSelPos[k].first, A, B, AInserted, ASameList), Moved(FSelPos[k].second, A, B, AInserted, ASameList)};
  }

  // Every selection's text replaced, in list order: each edit moves the
  // others; only for ranges apart from each other within one list each.
  void SelectionsSetText() {
    // A working copy: each replacement shifts the remaining ranges, and this keeps track of where
    // they stand.
    std::vector<std::pair<TPos, TPos>> cur = FSelPos;
    for (auto& [a, b] : cur)
      if (RefPara(a.Flow).List != RefPara(b.Flow).List) return;
    // Ranges that touch are left out here, unlike in SelectionsDelete: text put in at a shared
    // position would make the outcome depend on the order.
    for (size_t x = 0; x < cur.size(); ++x)
      for (size_t y = 0; y < cur.size(); ++y)
        if (x != y && !(Before(cur[x].second, cur[y].first) || Before(cur[y].second, cur[x].first))) return;
    const std::u16string t = Pick(0, 3) ? Word() : u"";
    FLast = "Selections.SetPlainText len " + std::to_string(t.size());
    for (auto& [a, b] : cur)
      FLast += " (" + std::to_string(a.Flow) + "," + std::to_string(a.CP) + ")-(" + std::to_string(b.Flow) + "," +
               std::to_string(b.CP) + ")";
    FSels.SetPlainText(t);
    for (size_t i = 0; i < cur.size(); ++i) {
      const TPos a = cur[i].first, b = cur[i].second;
      // The other ranges are moved whether they come earlier or later in the list, because list
      // order need not be document order.
      for (size_t j = 0; j < cur.size(); ++j)
        if (j != i) cur[j] = {Moved(cur[j].first, a, b, int32_t(t.size()), true), Moved(cur[j].second, a, b, int32_t(t.size()), true)};
      RefDelete(a, b);
      if (!t.empty()) RefInsert(a, t);
      // The replaced range now spans its new text, and later replacements may move it again.
      cur[i] = {a, TPos{a.Flow, a.CP + int32_t(t.size())}};
    }
    FEdited = -2;  // every selection moved: all are checked against FExpect
    FExpect = cur;
  }

  void SelectionsDelete() {
    // Every selection deleted, the last first: only when they do not overlap
    // and none crosses a cell, so that the reference is plain.
    std::vector<std::pair<TPos, TPos>> r = FSelPos;
    for (auto& [a, b] : r)
      if (CellRange(a, b)) return;
    std::vector<size_t> order(r.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Each pair must be apart or just touch; a shared end point does no harm when text is only
    // removed.
    for (size_t x = 0; x < order.size(); ++x)
      for (size_t y = 0; y < order.size(); ++y)
        if (x != y && !(Before(r[x].second, r[y].first) || Before(r[y].second, r[x].first) ||
                        (r[x].second.Flow == r[y].first.Flow && r[x].second.CP == r[y].first.CP) ||
                        (r[y].second.Flow == r[x].first.Flow && r[y].second.CP == r[x].first.CP)))
          return;
    FLast = "Selections.Delete";
    for (auto& [a, b] : r) FLast += " (" + std::to_string(a.Flow) + "," + std::to_string(a.CP) + ")-(" +
                                    std::to_string(b.Flow) + "," + std::to_string(b.CP) + ")";
    FSels.Delete();
    // Later ranges first, so earlier positions stay put in the reference.
    std::sort(r.begin(), r.end(), [](auto& x, auto& y) { return Before(y.first, x.first); });
    for (auto& [a, b] : r) RefDelete(a, b);
    // Brings the list back to the three selections that the next step places.
    for (int i = 0; i < 3; ++i) FSels.Add();
    // Nothing reads the old ranges after this: FEdited is still -1, so Check skips the selections.
    FSelPos.clear();
  }

  void Format() {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    // Formatting must not change text, so none of the three calls has a counterpart in the
    // reference.
    TZEQCHPX c(D.Editor->MasterCHP());
    c.SetItalic(true);
    switch (Pick(0, 2)) {
      case 0: Note("FormatRange", a, &b); D.Body().FormatRange(&c, ModelPos(a), ModelPos(b)); break;
      case 1: Note("FormatRangeUncond", a, &b); D.Body().FormatRangeUncond(&c, ModelPos(a), ModelPos(b)); break;
      default: Note("ToggleFormat", a, &b); D.Body().ToggleFormat(zqciBold, ModelPos(a), ModelPos(b));
    }
  }

  void InsertAtom() {
    const TPos a = RandomPos();
    TZEQLogPara* p = ModelFlow(D.Body())[size_t(a.Flow)];
    switch (Pick(0, 7)) {
      case 4: {
        const std::u16string w = Word();
        Note("InsertHyperlink", a, nullptr, w);
        p->InsertHyperlink(nullptr, u"http://example.com/" + NewName(), w, a.CP);
        // Only the shown text reaches the plain text; the target does not.
        RefInsert(a, w);
        break;
      }
      case 5: {
        TPos b{a.Flow, Pick(1, int(RefPara(a.Flow).Text().size()) + 1)};
        // A copy, because Order may swap the ends and a is constant.
        TPos aa = a;
        Order(aa, b);
        Note("MakeHyperlink", aa, &b);
        // Turns existing text into a link, so the reference is not touched.
        p->MakeHyperlink(u"#" + NewName(), aa.CP, b.CP);
        break;
      }
      case 6: {
        Note("InsertFormFieldText", a);
        p->InsertFormFieldText(a.CP, NewName(), u"", 0);
        // A form field without a default text still shows blanks, and these count as text.
        RefInsert(a, u"    ");
        break;
      }
      case 7: {
        Note("InsertTableAtPos", a);
        TZEQLogParas* list = p->Paras();
        const int32_t before = list->Count();
        TZEQTable* t = D.Body().InsertTableAtPos(ModelPos(a));
        // The model may decline to place a table; then there is nothing to copy into the
        // reference.
        if (!t) break;
        // A table without rows: the reference's list gets one where the model put it.
        TRPara r = RefPara(a.Flow);
        // The model decides whether the table goes before or after the paragraph, and the
        // reference follows by comparing the two indexes.
        const int32_t at = list->IndexOf(t);
        // Exactly one item more: the table is added and the paragraph is not split.
        EXPECT_EQ(list->Count(), before + 1);
        TRNode n;
        n.Table = true;
        r.List->Nodes.insert(r.List->Nodes.begin() + long(r.Index) + (at < list->IndexOf(p) ? 0 : 1), std::move(n));
        break;
      }
      case 0:
        Note("InsertTab", a);
        p->InsertTab(a.CP);
        RefInsert(a, u"\t");
        break;
      case 1:
        Note("InsertBookmark", a);
        p->InsertBookmark(a.CP, NewName());
        break;
      case 2: {
        const std::u16string w = Word();
        Note("InsertField", a, nullptr, w);
        p->InsertField(nullptr, a.CP, w, u"MERGEFIELD y");
        RefInsert(a, w);
        break;
      }
      default: {
        TPos b{a.Flow, Pick(1, int(RefPara(a.Flow).Text().size()) + 1)};
        TPos aa = a;
        Order(aa, b);
        Note("InsertBookmark range", aa, &b);
        // Marks around a range add no characters.
        p->InsertBookmark(aa.CP, b.CP, NewName());
      }
    }
  }

  // Whether a to b lies in one paragraph list of the reference; AFlow gets its flow.
  bool InOneList(const TPos& a, const TPos& b, std::vector<TRPara>& AFlow) {
    // Flow appends, so the caller passes an empty vector.
    Flow(FRef, AFlow);
    // Looks at each paragraph between the ends, so a range with a filled table in the middle is
    // refused although both ends are in the body. A table without flow paragraphs goes unnoticed
    // here.
    for (int32_t f = a.Flow; f <= b.Flow; ++f)
      if (AFlow[size_t(f)].List != AFlow[size_t(a.Flow)].List) return false;
    return true;
  }

  void Paste() {
    // A range within the body's own paragraphs copied and pasted elsewhere.
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    // Within one list, no table between the ends: the reference pastes text.
    std::vector<TRPara> flow;
    if (!InOneList(a, b, flow)) return;
    {
      // (nor a table left without rows, which the flow steps over)
      TZEQLogPos pa = ModelPos(a), pb = ModelPos(b);
      TZEQLogParas* list = pa.Para()->Paras();
      for (int32_t i = list->IndexOf(pa.Para()); i < list->IndexOf(pb.Para()); ++i)
        if (list->GetItems(i)->Type_() == alptTable) return;
    }
    // A selection of its own, outside FSels, so it does not take part in the position checks.
    TZEQLogSelection s;
    s.FirstPos().Assign(ModelPos(a));
    s.LastPos().Assign(ModelPos(b));
    if (s.IsEmpty()) return;
    // A range to the list's end takes its last paragraph mark.
    const std::u16string text = s.PlainText() + (s.LastPosIsPilcrow() && !s.LastPos().CPIsAtBOP() ? u"\r\n" : u"");
    // Removes what the previous paste left in the clipboard document.
    FClip.Body().Clear();
    s.CopyContent(&FClip.Body());
    // May lie inside the copied range, since the content already stands in a separate document.
    const TPos at = RandomPos();
    Note("Paste", a, &b);
    FLast += " at (" + std::to_string(at.Flow) + "," + std::to_string(at.CP) + ")";
    D.Body().Insert(ModelPos(at), FClip.Body());
    RefInsert(at, text);
  }

  // A tracked deletion that is rejected must restore the text exactly, so the reference is not
  // edited at all.
  void TrackedDelete() {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    Note("tracked DeleteText + RejectAll", a, &b);
    TZEQRevisionData del;
    del.RevType = artDelete;
    del.Id = 7;
    // With revision data the range is marked as deleted rather than removed, which is what lets it
    // be rejected afterwards.
    D.Body().DeleteText(ModelPos(a), ModelPos(b), &del);
    if (Pick(0, 1)) {
      D.Editor->Revisions()->RejectAll();
      return;
    }
    FLast += " (one range at a time)";
    Resolve(false);
  }

  // Every range accepted or rejected by itself, from a random one on.
  void Resolve(bool AAccept) {
    TZEQRevision* rev = D.Editor->Revisions();
    // Gathers the ranges first; the loop then works through that list.
    rev->Collect();
    // The count is read anew on each turn, because settling one range changes the list. The guard
    // ends the loop if a range does not go away; Check then reports what differs.
    for (int guard = 0; rev->Ranges()->Count() > 0 && guard < 1000; ++guard) {
      TZEQRevisionRange* r = rev->Ranges()->GetItems(Pick(0, rev->Ranges()->Count() - 1));
      if (AAccept) rev->Accept(r);
      else rev->Reject(r);
    }
  }

  // Rows and columns inserted and deleted, cells of a row merged.
  void TableEdit() {
    TZEQTable* t = nullptr;
    TRNode* rt = nullptr;
    // The first table on each side: both lists keep the same order of items, so the two belong
    // together.
    for (int32_t i = 0; i < D.Body().Count() && !t; ++i)
      if (D.Body().GetItems(i)->Type_() == alptTable) t = D.Body().GetTables(i);
    for (TRNode& n : FRef.Nodes)
      if (n.Table && !rt) rt = &n;
    // A table inserted without rows may come first, and then no row can be picked.
    if (!t || !rt || t->Count() == 0) return;
    auto& rows = rt->Rows;
    const int32_t r = Pick(0, t->Count() - 1);
    TZEQTableRow* row = t->GetRows(r);
    const int32_t c = Pick(0, row->Count() - 1);
    switch (Pick(0, 5)) {
      case 5: {
        // Down a column: the lower cells' paragraphs go to the top one, which they leave covered.
        const int32_t r2 = Pick(r, t->Count() - 1);
        // (Merging into a covered cell hides what it takes: left out.)
        if (row->GetCells(c)->Merged()) break;
        FLast = "MergeCells column " + std::to_string(c) + " rows " + std::to_string(r) + ".." + std::to_string(r2);
        // The arguments are column, row, column, row.
        t->MergeCells(c, r, c, r2);
        if (r2 <= r || rows[size_t(r)].empty()) break;
        // Rows can differ in length after cells were merged, so the column is limited to the last
        // cell: column 2 in a row of two cells means cell 1.
        TRList& root = rows[size_t(r)][size_t(std::min<int32_t>(c, int32_t(rows[size_t(r)].size()) - 1))];
        for (int32_t k = r + 1; k <= r2; ++k) {
          auto& cells = rows[size_t(k)];
          if (cells.empty()) continue;
          TRList& from = cells[size_t(std::min<int32_t>(c, int32_t(cells.size()) - 1))];
          root.Nodes.insert(root.Nodes.end(), from.Nodes.begin(), from.Nodes.end());
          // The covered cell keeps one empty paragraph, which neither Flow nor Render visits.
          from.Nodes.assign(1, TRNode{});
          from.Covered = true;
        }
        break;
      }
      case 0: {
        const bool above = Pick(0, 1);
        FLast = "InsertRow " + std::to_string(r) + "," + std::to_string(c) + (above ? " above" : " below");
        t->InsertRow(row->GetCells(c), above);
        // The new row gets as many cells as the row it was made from, each with one empty
        // paragraph.
        rows.insert(rows.begin() + r + (above ? 0 : 1), std::vector<TRList>(rows[size_t(r)].size(), TRList{{TRNode{}}}));
        break;
      }
      case 1:
        FLast = "DeleteRow " + std::to_string(r);
        t->DeleteRow(r);
        rows.erase(rows.begin() + r);
        break;
      case 2: {
        const bool left = Pick(0, 1);
        FLast = "InsertCol " + std::to_string(r) + "," + std::to_string(c) + (left ? " left" : " right");
        t->InsertCol(row->GetCells(c), left);
        const int32_t col = c + (left ? 0 : 1);
        // A row shorter than the column's index gets the new cell at its end.
        for (auto& cells : rows)
          if (!cells.empty()) cells.insert(cells.begin() + std::min<int32_t>(col, int32_t(cells.size())), TRList{{TRNode{}}});
        break;
      }
      case 3: {
        FLast = "DeleteCol " + std::to_string(c);
        // The last argument is drawn at random, and the same outcome is expected for both values.
        t->DeleteCol(c, 0, Pick(0, 1));
        // Goes backwards, so that erasing a row does not shift those still to be visited.
        for (size_t k = rows.size(); k-- > 0;) {
          auto& cells = rows[k];
          if (cells.empty()) continue;
          // A row too short to reach the column loses its last cell instead.
          cells.erase(cells.begin() + std::min<int32_t>(c, int32_t(cells.size()) - 1));
          if (cells.empty()) rows.erase(rows.begin() + long(k));
        }
        break;
      }
      default: {
        // May be less than c. The model is still called then, and the reference expects no change.
        const int32_t c2 = Pick(0, row->Count() - 1);
        for (int32_t k = c; k <= c2; ++k)
          if (row->GetCells(k)->Merged()) return;  // (as above)
        FLast = "MergeCells row " + std::to_string(r) + " " + std::to_string(c) + ".." + std::to_string(c2);
        t->MergeCells(c, r, c2, r);
        auto& cells = rows[size_t(r)];
        for (int32_t k = c + 1; k <= c2 && c < c2; ++k) {
          // The source is c + 1 on each turn, because erasing it brings the next cell there. Cells
          // a, b, c merged from 0 to 2 leave one cell with the paragraphs of all three; unlike a
          // merge down a column, no covered cells remain.
          auto& from = cells[size_t(c + 1)].Nodes;
          cells[size_t(c)].Nodes.insert(cells[size_t(c)].Nodes.end(), from.begin(), from.end());
          cells.erase(cells.begin() + c + 1);
        }
      }
    }
  }

  TPos FlowPos(const std::vector<TZEQLogPara*>& AFlow, TZEQLogPara* APara, int32_t ACP) {
    // Flow is -1 when the paragraph is not in the body's flow; callers test for that.
    return {FlowIndex(AFlow, APara), ACP};
  }

  // A bookmark's text replaced through its range.
  void BookmarkText() {
    TZEQBookmarks* marks = D.Editor->Bookmarks();
    if (!marks || marks->Count() == 0) return;
    TZEQBookmark* b = marks->GetItems(Pick(0, marks->Count() - 1));
    // Bookmarks whose selection is of another kind, or has no first run, are passed over.
    auto* sel = b ? dynamic_cast<TZEQFieldSelectionImpl*>(b->Selection()) : nullptr;
    if (!sel || !sel->FirstRun()) return;
    std::vector<TZEQLogPara*> flow = ModelFlow(D.Body());
    const TPos a = FlowPos(flow, sel->FirstPara(), sel->FirstRun()->StartPos());
    // The text lies between the two marks, and marks have no length in the text, so their start
    // positions bound it. A bookmark that is not a range has an empty one, and only the insertion
    // remains.
    const TPos e = sel->IsRange() ? FlowPos(flow, sel->LastPara(), sel->LastRun()->StartPos()) : a;
    if (a.Flow < 0 || e.Flow < 0 || Before(e, a)) return;
    const std::u16string t = Pick(0, 2) ? Word() : u"";
    Note("Bookmark.SetPlainText", a, &e, t);
    // Positions a and e were read above, since this call may change the runs they come from.
    sel->SetPlainText(t);
    RefDelete(a, e);
    if (!t.empty()) RefInsert(a, t);
  }

  void MakeBookmark() {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    Note("Selection.MakeBookmark", a, &b);
    // Marking text must leave it alone, so there is no edit of the reference.
    TZEQLogSelection s;
    s.FirstPos().Assign(ModelPos(a));
    s.LastPos().Assign(ModelPos(b));
    s.MakeBookmark(NewName());
  }

  void SplitParas() {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    // Ends in different lists have no counterpart here, so they are skipped.
    if (RefPara(a.Flow).List != RefPara(b.Flow).List) return;
    Note("Selection.SplitParas", a, &b);
    TZEQLogSelection s;
    s.FirstPos().Assign(ModelPos(a));
    s.LastPos().Assign(ModelPos(b));
    // Read before the split, which changes what stands before and after the positions.
    const bool bop = s.FirstPos().CPIsAtBOP(), eop = s.LastPos().CPIsAtEOP();
    s.SplitParas();
    // A start at the beginning of its paragraph needs no split there, so only the end is split.
    // This case wins when the end also stands at the end of its paragraph.
    if (bop) {
      RefSplit(b);
    } else if (eop) {
      RefSplit(a);
    } else {
      // The end goes first: a split at the start would move the end to a later paragraph.
      RefSplit(b);
      RefSplit(a);
    }
  }

  // A tracked deletion accepted: the text goes, no paragraphs join; a
  // paragraph left without runs goes.
  void TrackedDeleteAccepted() {
    TPos a = RandomPos(), b = RandomPos();
    Order(a, b);
    std::vector<TRPara> flow;
    if (!InOneList(a, b, flow)) return;
    Note("tracked DeleteText + AcceptAll", a, &b);
    // Remembers the paragraphs by address, to tell afterwards which of them the model removed.
    const std::vector<TZEQLogPara*> before = ModelFlow(D.Body());
    TZEQRevisionData del;
    del.RevType = artDelete;
    del.Id = 8;
    D.Body().DeleteText(ModelPos(a), ModelPos(b), &del);
    const bool one = Pick(0, 1);
    // Takes the text out of each paragraph separately, without RefDelete, which would join the
    // ends.
    for (int32_t f = a.Flow; f <= b.Flow; ++f) {
      std::u16string& t = flow[size_t(f)].Text();
      const size_t from = f == a.Flow ? size_t(a.CP - 1) : 0;
      const size_t to = f == b.Flow ? size_t(b.CP - 1) : t.size();
      t.erase(from, to - from);
    }
    if (one) {
      FLast += " (one range at a time)";
      Resolve(true);
    } else {
      D.Editor->Revisions()->AcceptAll();
    }
    // The paragraphs of the range the model dropped leave the reference
    // (Check then finds whether they were the empty ones); the pointers are
    // compared only.
    const std::vector<TZEQLogPara*> model = ModelFlow(D.Body());
    TRList* list = flow[size_t(a.Flow)].List;
    size_t dropped = 0;
    for (int32_t f = a.Flow; f <= b.Flow; ++f) {
      if (std::find(model.begin(), model.end(), before[size_t(f)]) != model.end()) continue;
      // Earlier removals have shifted the list: if nodes 2 and 3 both go, the second is erased at
      // 3 - 1 = 2.
      list->Nodes.erase(list->Nodes.begin() + long(flow[size_t(f)].Index - dropped));
      ++dropped;
    }
  }

  // Stops at the first difference and adds it to AWhat. The number of paragraphs is compared
  // first, because the later loops use one index for both flows.
  bool Check(std::string& AWhat) {
    std::vector<TZEQLogPara*> flow = ModelFlow(D.Body());
    std::vector<TRPara> ref;
    Flow(FRef, ref);
    if (flow.size() != ref.size()) {
      AWhat += ": " + std::to_string(flow.size()) + " paragraphs, expected " + std::to_string(ref.size());
      return false;
    }
    for (size_t i = 0; i < flow.size(); ++i) {
      TZEQLogPara* p = flow[i];
      if (!Consistent(p)) {
        AWhat += ": paragraph " + std::to_string(i) + " inconsistent runs";
        return false;
      }
      if (p->PlainText() != ref[i].Text()) {
        AWhat += ": paragraph " + std::to_string(i) + " text differs";
        return false;
      }
    }
    // Empty text runs do not pile up beyond one a paragraph (formatting an insertion point adds one on purpose).
    int32_t empty = 0;
    for (TZEQLogPara* p : flow) {
      int32_t own = 0;
      for (int32_t k = 0; k < p->Count(); ++k) own += p->GetItems(k)->Type_() == acrtText && p->GetItems(k)->Len() == 0;
      // One empty run a paragraph is allowed, as a paragraph without text needs it; those beyond
      // the first are counted.
      empty += std::max(0, own - 1);
    }
    const bool format = FLast.find("Format") != std::string::npos;
    // Measured against the step before, with room for three more. A steady build-up slower than
    // that is not reported.
    if (!format && empty > FEmpty + 3) {
      AWhat += ": " + std::to_string(empty - FEmpty) + " more empty runs";
      return false;
    }
    // Stored after formatting as well, so the runs it added are not held against the next step.
    FEmpty = empty;
    // Every bookmark's marks stand in paragraphs of the flow.
    if (TZEQBookmarks* marks = D.Editor->Bookmarks())
      for (int32_t i = 0; i < marks->Count(); ++i) {
        auto* sel = dynamic_cast<TZEQFieldSelectionImpl*>(marks->GetItems(i)->Selection());
        if (!sel || !sel->FirstRun()) continue;
        for (TZEQCharRun* r : {sel->FirstRun(), sel->LastRun()}) {
          if (!r) continue;
          TZEQLogPara* p = r->Parent() ? r->Parent()->Para() : nullptr;
          // The mark's paragraph must be in the flow, and the run must still be found among that
          // paragraph's runs.
          if (!p || FlowIndex(flow, p) < 0 || p->Runs()->IndexOf(r) < 0) {
            AWhat += ": bookmark " + std::to_string(i) + " mark off the flow";
            return false;
          }
        }
      }
    std::u16string plain;
    Render(FRef, plain);
    // Catches what the comparison by paragraph cannot: wrong separators, rows and cells, or a
    // table in the wrong place.
    if (D.Body().PlainText() != plain) {
      auto show = [](std::u16string_view S) {
        std::string o;
        for (char16_t c : S) o += c == u'\r' ? std::string("\\r") : c == u'\n' ? std::string("\\n") : c == u'\t' ? std::string("\\t") : c < 128 ? std::string(1, char(c)) : std::string("?");
        return o;
      };
      AWhat += ": body text differs\n  model '" + show(D.Body().PlainText()) + "'\n  ref   '" + show(plain) + "'";
      return false;
    }
    // The other selections stay on paragraphs of the flow, within them; a
    // range wholly before or after the edited one keeps its text.
    // (Edits made without a selection do not move positions.)
    for (int32_t i = 0; i < FSels.Count() && FEdited != -1; ++i) {
      if (i == FEdited) continue;
      const TZEQLogSelection* s = FSels.GetItems(i);
      for (const TZEQLogPos* pos : {&s->FirstPos(), &s->LastPos()}) {
        if (!pos->Assigned()) continue;
        if (FlowIndex(flow, pos->Para()) < 0 || !pos->Valid()) {
          AWhat += ": selection " + std::to_string(i) + " left off the flow";
          return false;
        }
      }
      // The reference does not work out where positions go when cells are emptied, so beyond
      // standing in the flow they are not checked.
      if (FCellsEmptied) continue;
      if (FEdited < 0) {
        // (all moved: only the expected places are checked)
      } else {
        const auto& e = FSelPos[size_t(FEdited)];
        const auto& o = FSelPos[size_t(i)];
        // Ranges that overlap or touch the edited one may rightly change their text.
        const bool apart = Before(o.second, e.first) || Before(e.second, o.first);
        if (apart && s->PlainText() != FSelText[size_t(i)]) {
          AWhat += ": selection " + std::to_string(i) + " text changed";
          return false;
        }
      }
      // Empty when the operation gave no expected places.
      if (!FExpect.empty()) {
        const TPos* want[] = {&FExpect[size_t(i)].first, &FExpect[size_t(i)].second};
        const TZEQLogPos* got[] = {&s->FirstPos(), &s->LastPos()};
        for (int k = 0; k < 2; ++k)
          if (FlowIndex(flow, got[k]->Para()) != want[k]->Flow || got[k]->CharPos() != want[k]->CP) {
            AWhat += ": selection " + std::to_string(i) + (k ? " last" : " first") + " at (" +
                     std::to_string(FlowIndex(flow, got[k]->Para())) + "," + std::to_string(got[k]->CharPos()) +
                     "), expected (" + std::to_string(want[k]->Flow) + "," + std::to_string(want[k]->CP) + ")";
            return false;
          }
      }
    }
    // Reset only when the step passes; the test ends the run of a seed at its first failure.
    FCellsEmptied = false;
    return true;
  }

  std::mt19937 FRnd;
  TEditDoc FClip;  // the copied flow
  TRList FRef;
  // Declared after D and so destroyed before it, while the paragraphs its positions refer to still
  // exist.
  TZEQLogSelections FSels;
  std::vector<std::pair<TPos, TPos>> FSelPos;
  std::vector<std::u16string> FSelText;
  std::vector<std::pair<TPos, TPos>> FExpect;  // the other selections' places after the edit
  // The index of the selection that made the edit, -1 for none, -2 when all of them were edited.
  int32_t FEdited = -1;
  bool FCellsEmptied = false;
  int FNames = 0;
  // Starts very high, so that the first step has nothing to exceed and just sets the measure.
  int32_t FEmpty = 1 << 20;  // empty text runs after the last step
  std::string FLast;
};

// ZEQ_EDIT_SEEDS=n runs n other seeds, ZEQ_EDIT_STEPS=k steps each (for hunting).
TEST(EditRandom, EditsMatchTheReference) {
  std::vector<uint32_t> seeds;
  for (uint32_t k = 1; k <= 16; ++k) seeds.push_back(k);
  if (const char* n = std::getenv("ZEQ_EDIT_SEEDS")) {
    seeds.clear();
    // Starts at 1000, apart from the fixed seeds 1 to 16.
    for (uint32_t k = 0; k < uint32_t(std::atoi(n)); ++k) seeds.push_back(1000 + k);
  }
  const char* k = std::getenv("ZEQ_EDIT_STEPS");
  // Text that is not a number gives 0 steps, and then nothing is compared.
  const int steps = k ? std::atoi(k) : 100;
  int fails = 0;
  for (uint32_t seed : seeds) {
    // Gives up once 13 seeds have failed, to keep the output readable.
    if (fails > 12) break;
    SCOPED_TRACE(seed);
    // Each seed gets its own document, so a failure can be repeated without the seeds before it.
    THarness h(seed);
    std::string what;
    for (int step = 0; step < steps; ++step) {
      if (!h.Step(what)) {
        ADD_FAILURE() << "seed " << seed << " step " << step << ": " << what;
        ++fails;
        // After a difference the two sides no longer correspond, and later steps of this seed
        // would only report its consequences.
        break;
      }
    }
  }
}

}  // namespace
