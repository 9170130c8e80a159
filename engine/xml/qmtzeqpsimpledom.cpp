/*
 * Builds a node tree from the tags an XML reader reports, lets callers search and change it, and
 * writes it out again. During a load a stack holds the open nodes from the root down: a start tag
 * adds a node under the top one and pushes it, an end tag pops it. Parents own their children,
 * while parent links and stack entries are bare pointers, so a node must not be removed while a
 * load has it open. Freeing, cloning and writing the tree use loops instead of recursion, so deep
 * nesting does not use up the call stack.
 */
#include "xml/qmtzeqpsimpledom.h"

#include <utility>

#include "base/zeqcore.h"
#include "base/zeqloadbudget.h"
#include "xml/qmtzeqputils.h"
#include "xml/qmtzeqpwritexml.h"
#include "xml/qmtzeqpxmlutils.h"

namespace {

// Takes in NUL, tab and line breaks as well as the blank, but not the no-break space U+00A0.
bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// The result is a view into the text passed in, so that text must outlive it.
std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// Only A to Z change, so the result does not depend on a locale.
std::u16string Lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return r;
}

int32_t IntOrZero(std::u16string_view s) {
  int32_t v = 0;
  // The parser's verdict decides, so whatever a failed parse leaves in v is not used.
  return TryXmlStrToInt(std::u16string(s), v) ? v : 0;
}

double FloatOrZero(std::u16string_view s) {
  double v = 0;
  return TryXmlStrToFloat(std::u16string(s), v) ? v : 0;
}

// Splits a path at its first "/": head and rest (rest empty when there is none).
std::pair<std::u16string_view, std::u16string_view> SplitPath(std::u16string_view path) {
  // a/b/c gives a and b/c. Both a and a/ give an empty rest, so callers compare the length of the
  // head with that of the path to know the last step.
  size_t slash = path.find(u'/');
  if (slash == std::u16string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// ---- TQmtDOMAttribute ----

int32_t TQmtDOMAttribute::AsInteger() const { return IntOrZero(FValue); }

std::string TQmtDOMAttribute::AsBase64() const {
  std::string bytes;
  bytes.reserve(FValue.size());
  // Base64 text is plain ASCII, so the low byte of each unit carries it whole.
  for (char16_t c : FValue) bytes.push_back(char(c & 0xFF));
  return Base64Decode(bytes);
}

// ---- TQmtDOMAttributes ----

TQmtDOMAttribute* TQmtDOMAttributes::Add(std::u16string_view AName, std::u16string_view AValue, int AId) {
  // Each attribute is a heap object of its own, so the returned pointer stays valid while the
  // vector grows; it ends with Clear.
  FItems.push_back(std::make_unique<TQmtDOMAttribute>(std::u16string(AName), std::u16string(AValue), AId));
  return FItems.back().get();
}

TQmtDOMAttribute* TQmtDOMAttributes::AddInt(std::u16string_view AName, int32_t AValue) {
  return Add(AName, IntToXmlStr(AValue));
}

TQmtDOMAttribute* TQmtDOMAttributes::AddBool(std::u16string_view AName, bool AValue) {
  return Add(AName, AValue ? u"1" : u"0");
}

TQmtDOMAttribute* TQmtDOMAttributes::AddFloat(std::u16string_view AName, double AValue) {
  return Add(AName, FloatToXmlStr(AValue));
}

// An attribute that is found keeps its id and its place; later duplicates of the name are not
// touched. A new one goes to the end with id -1.
TQmtDOMAttribute* TQmtDOMAttributes::Update(std::u16string_view AName, std::u16string_view AValue) {
  if (TQmtDOMAttribute* a = Find(AName)) {
    a->SetValue(std::u16string(AValue));
    return a;
  }
  return Add(AName, AValue);
}

TQmtDOMAttribute* TQmtDOMAttributes::UpdateInt(std::u16string_view AName, int32_t AValue) {
  return Update(AName, IntToXmlStr(AValue));
}

TQmtDOMAttribute* TQmtDOMAttributes::UpdateBool(std::u16string_view AName, bool AValue) {
  return Update(AName, AValue ? u"1" : u"0");
}

// Names must match exactly, in case and prefix; of several duplicates the first one counts. The
// other lookups by name build on this.
TQmtDOMAttribute* TQmtDOMAttributes::Find(std::u16string_view AName) const {
  for (const auto& a : FItems)
    if (a->Name() == AName) return a.get();
  return nullptr;
}

// An absent attribute and an empty value look the same here; use Find to tell them apart.
std::u16string TQmtDOMAttributes::FindValue(std::u16string_view AName) const {
  const TQmtDOMAttribute* a = Find(AName);
  return a ? a->Value() : std::u16string();
}

// The default replaces only an absent attribute. An empty value comes back empty.
std::u16string TQmtDOMAttributes::FindDef(std::u16string_view AName, std::u16string_view ADefault) const {
  const TQmtDOMAttribute* a = Find(AName);
  return a ? a->Value() : std::u16string(ADefault);
}

int32_t TQmtDOMAttributes::FindValueInt(std::u16string_view AName) const {
  const TQmtDOMAttribute* a = Find(AName);
  return a ? a->AsInteger() : 0;
}

int32_t TQmtDOMAttributes::FindValueIntDef(std::u16string_view AName, int32_t ADefault) const {
  const TQmtDOMAttribute* a = Find(AName);
  int32_t v = 0;
  return a && TryXmlStrToInt(a->Value(), v) ? v : ADefault;
}

double TQmtDOMAttributes::FindValueFloat(std::u16string_view AName) const {
  const TQmtDOMAttribute* a = Find(AName);
  return a ? FloatOrZero(a->Value()) : 0;
}

// The default is for an absent attribute only; a value that does not parse gives 0, which differs
// from FindValueIntDef.
double TQmtDOMAttributes::FindValueFloatDef(std::u16string_view AName, double ADefault) const {
  const TQmtDOMAttribute* a = Find(AName);
  return a ? FloatOrZero(a->Value()) : ADefault;
}

bool TQmtDOMAttributes::FindValueBool(std::u16string_view AName) const {
  const TQmtDOMAttribute* a = Find(AName);
  // Lowering the value first makes True and TRUE count as well.
  return a && (Lower(a->Value()) == u"true" || a->Value() == u"1");
}

// Accepts t and f too, and gives the default for a text that is neither a true nor a false word.
bool TQmtDOMAttributes::FindValueBoolDef(std::u16string_view AName, bool ADefault) const {
  const TQmtDOMAttribute* a = Find(AName);
  if (!a) return ADefault;
  std::u16string v = Lower(a->Value());
  if (v == u"true" || v == u"1" || v == u"t") return true;
  if (v == u"false" || v == u"0" || v == u"f") return false;
  return ADefault;
}

bool TQmtDOMAttributes::EqualValue(std::u16string_view AName, std::u16string_view AMatchPrefix,
                                   std::u16string_view AValue) const {
  const TQmtDOMAttribute* a = Find(AName);
  if (!a) return false;
  std::u16string_view v = a->Value();
  size_t i = 0;
  while (i < v.size()) {
    if (IsBlankOrControl(v[i])) {
      ++i;
      continue;
    }
    std::u16string_view word;
    if (v[i] == u'"') {
      size_t close = v.find(u'"', i + 1);
      size_t end = close == std::u16string_view::npos ? v.size() : close;
      // Without a closing quote the word runs to the end of the value, and i then lands beyond it,
      // which ends the loop.
      word = v.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t start = i;
      while (i < v.size() && !IsBlankOrControl(v[i])) ++i;
      word = v.substr(start, i - start);
    }
    // The length test lets both halves be compared in place, without joining them. For the prefix
    // p and the value 12, the word p12 has 3 = 1 + 2 units and matches, while p123 fails on length
    // alone.
    if (word.size() == AMatchPrefix.size() + AValue.size() && word.substr(0, AMatchPrefix.size()) == AMatchPrefix &&
        word.substr(AMatchPrefix.size()) == AValue)
      return true;
  }
  return false;
}

void TQmtDOMAttributes::Assign(const TQmtDOMAttributes& ASource) {
  // Clear would otherwise empty the source before it is copied.
  if (&ASource == this) return;
  Clear();
  // Ids are not carried over; each copied attribute has id -1.
  for (const auto& a : ASource.FItems) Add(a->Name(), a->Value());
}

void TQmtDOMAttributes::Assign(std::u16string_view AText) {
  std::u16string_view rest = Trimmed(AText);
  while (!rest.empty()) {
    // The text is cut at blanks before quotes are looked at, so a value must not contain a blank.
    // The text a=1 b="2" gives a with 1 and b with 2.
    size_t blank = rest.find(u' ');
    std::u16string_view part = rest.substr(0, blank);
    rest = blank == std::u16string_view::npos ? std::u16string_view() : Trimmed(rest.substr(blank + 1));
    size_t eq = part.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    std::u16string_view name = Trimmed(part.substr(0, eq));
    std::u16string_view value = part.substr(eq + 1);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        (value.back() == u'"' || value.back() == u'\''))
      value = value.substr(1, value.size() - 2);
    // Pairs whose name or value is empty are dropped, just as parts without an equals sign are
    // skipped above.
    if (!name.empty() && !value.empty()) Add(name, value);
  }
}

std::u16string TQmtDOMAttributes::AsText() const {
  std::u16string r;
  for (const auto& a : FItems) r += a->Name() + u"=\"" + a->Value() + u"\" ";
  return r;
}

std::unique_ptr<TQmtDOMAttributes> TQmtDOMAttributes::Clone() const {
  auto r = std::make_unique<TQmtDOMAttributes>();
  r->Assign(*this);
  return r;
}

// ---- TQmtDOMNode ----

TQmtDOMNode::TQmtDOMNode(TQmtDOMNode* AParent) : FParent(AParent) {}

TQmtDOMNode::~TQmtDOMNode() { Clear(); }

// Down through last children to a node without any, which is freed; then on
// from its parent. Nothing is allocated and nothing recurses: each node is
// freed once its children are gone, so its destructor finds none.
void TQmtDOMNode::Clear() noexcept {
  TQmtDOMNode* n = this;
  for (;;) {
    if (!n->FChilds.empty()) {
      TQmtDOMNode* child = n->FChilds.back().get();
      // An empty slot has nothing to go down into, so it is just removed.
      if (!child) {
        n->FChilds.pop_back();
        continue;
      }
      child->FParent = n;  // the way back up, whatever the child was told before
      n = child;
      continue;
    }
    // This test comes before the step up, so the walk ends at the starting node and never reaches
    // that node's own parent.
    if (n == this) break;
    // The way down went through the last child, so n is the last entry of its parent and pop_back
    // frees exactly that node. The step up must come first, because n's parent link is gone once n
    // is freed.
    n = n->FParent;
    n->FChilds.pop_back();
  }
  // Swapping with an empty vector also gives back the list's storage, which a plain clear may
  // keep.
  std::vector<std::unique_ptr<TQmtDOMNode>>().swap(FChilds);
}

std::unique_ptr<TQmtDOMNode> TQmtDOMNode::CreateNode(TQmtDOMNode* AParent) {
  return std::make_unique<TQmtDOMNode>(AParent);
}

// Leaves the parent link alone; AddChild and Insert set it. The returned pointer stays valid while
// the list grows, because the nodes themselves do not move.
TQmtDOMNode* TQmtDOMNode::Append(std::unique_ptr<TQmtDOMNode> ANode) {
  FChilds.push_back(std::move(ANode));
  return FChilds.back().get();
}

TQmtDOMNode* TQmtDOMNode::AddChild(std::u16string_view AQName) {
  TQmtDOMNode* n = Append(CreateNode(this));
  // Set here as well, because an overriding CreateNode may not have used the parent it was given.
  n->FParent = this;
  n->FQName = AQName;
  return n;
}

TQmtDOMNode* TQmtDOMNode::AddChild(std::u16string_view AQName, std::u16string_view AContent) {
  TQmtDOMNode* n = AddChild(AQName);
  n->FContent = AContent;
  return n;
}

TQmtDOMNode* TQmtDOMNode::AddChildFloat(std::u16string_view AQName, double AContent) {
  return AddChild(AQName, FloatToXmlStr(AContent));
}

TQmtDOMNode* TQmtDOMNode::AddChildBool(std::u16string_view AQName, bool AContent) {
  return AddChild(AQName, AContent ? u"true" : u"false");
}

// Find takes a slash as a path separator but AddChild takes it as part of the name, so pass a
// single name and not a path.
TQmtDOMNode* TQmtDOMNode::AddOrGetChild(std::u16string_view AQName) {
  if (TQmtDOMNode* n = Find(AQName)) return n;
  return AddChild(AQName);
}

TQmtDOMAttribute* TQmtDOMNode::AddAttribute(std::u16string_view AQName, std::u16string_view AValue) {
  return FAttributes.Add(AQName, AValue);
}
TQmtDOMAttribute* TQmtDOMNode::AddAttributeInt(std::u16string_view AQName, int32_t AValue) {
  return FAttributes.AddInt(AQName, AValue);
}
TQmtDOMAttribute* TQmtDOMNode::AddAttributeBool(std::u16string_view AQName, bool AValue) {
  return FAttributes.AddBool(AQName, AValue);
}
TQmtDOMAttribute* TQmtDOMNode::AddAttributeFloat(std::u16string_view AQName, double AValue) {
  return FAttributes.AddFloat(AQName, AValue);
}

// An attribute that exists is returned unchanged, even with an empty value; the default goes only
// into a new one.
TQmtDOMAttribute* TQmtDOMNode::CheckAttribute(std::u16string_view AQName, std::u16string_view ADefaultValue) {
  if (TQmtDOMAttribute* a = FAttributes.Find(AQName)) return a;
  return FAttributes.Add(AQName, ADefaultValue);
}

// The detached child is a temporary, so it is freed with its whole subtree when this statement
// ends.
void TQmtDOMNode::Delete(int AIndex) { Detach(AIndex); }

std::unique_ptr<TQmtDOMNode> TQmtDOMNode::Detach(int AIndex) {
  // An index out of range throws here, before the list has changed.
  std::unique_ptr<TQmtDOMNode> n = std::move(FChilds.at(size_t(AIndex)));
  FChilds.erase(FChilds.begin() + AIndex);
  n->FParent = nullptr;
  return n;
}

bool TQmtDOMNode::DeleteChildFirst(std::u16string_view AName) {
  for (size_t i = 0; i < FChilds.size(); ++i)
    if (FChilds[i]->FQName == AName) {
      Delete(int(i));
      return true;
    }
  return false;
}

bool TQmtDOMNode::DeleteChildFirst(const std::vector<std::u16string>& ANames) {
  bool any = false;
  // The call stands left of the || so that it runs for every name; the other way round, the first
  // hit would stop further deletions.
  for (const auto& n : ANames) any = DeleteChildFirst(n) || any;
  return any;
}

int TQmtDOMNode::DeleteChildAll(std::u16string_view AName) {
  int removed = 0;
  // Survivors move to a second list in their old order, which takes one pass however many children
  // match.
  std::vector<std::unique_ptr<TQmtDOMNode>> keep;
  for (auto& c : FChilds) {
    if (c->FQName == AName)
      ++removed, c.reset();
    else
      keep.push_back(std::move(c));
  }
  FChilds = std::move(keep);
  return removed;
}

TQmtDOMNode* TQmtDOMNode::Find(std::u16string_view APathName, bool ARequired) const {
  const TQmtDOMNode* at = this;
  std::u16string_view path = APathName;
  for (;;) {
    auto [head, rest] = SplitPath(path);
    const TQmtDOMNode* found = nullptr;
    // The search does not go back: if the first a has no b, then a/b is not found even when a
    // second a has one.
    for (const auto& c : at->FChilds)
      if (c->FQName == head) {
        found = c.get();
        break;
      }
    if (!found) {
      // The message names what is still unmatched: for a/b/c with a found and b missing, it shows
      // b/c.
      if (ARequired) throw zeq::Exception("XML error: Can not find expected node \"" + zeq::ToUtf8(path) + "\"");
      return nullptr;
    }
    // The lengths agree only when no slash is left. A path with a slash at its end goes on to look
    // for a child with an empty name.
    if (path.size() == head.size()) return const_cast<TQmtDOMNode*>(found);
    at = found;
    path = rest;
  }
}

bool TQmtDOMNode::Find(std::u16string_view APathName, TQmtDOMNode*& ANode) const {
  ANode = Find(APathName, false);
  return ANode != nullptr;
}

// The order of the names decides, not that of the children: the names b, a and the children a, b
// give index 0 and the child b.
int TQmtDOMNode::Find(const std::vector<std::u16string>& ANames, bool ARequired, TQmtDOMNode*& ANode) const {
  for (size_t i = 0; i < ANames.size(); ++i)
    for (const auto& c : FChilds)
      if (c->FQName == ANames[i]) {
        ANode = c.get();
        return int(i);
      }
  // Set before the throw, so the caller's pointer is null after either kind of failure.
  ANode = nullptr;
  if (ARequired) throw zeq::Exception("Can not find expected node");
  return -1;
}

TQmtDOMNodeList TQmtDOMNode::FindAll(std::u16string_view APathName) const {
  // Goes level by level: current holds the nodes matched so far, and next collects their matching
  // children in order. This node is only the starting point, and its own name is not compared.
  TQmtDOMNodeList current{const_cast<TQmtDOMNode*>(this)};
  std::u16string_view path = APathName;
  for (;;) {
    auto [head, rest] = SplitPath(path);
    TQmtDOMNodeList next;
    for (TQmtDOMNode* n : current)
      for (const auto& c : n->FChilds)
        if (c->FQName == head) next.push_back(c.get());
    // Once a level has no match, deeper steps cannot have any, so the empty list is the answer.
    if (path.size() == head.size() || next.empty()) return next;
    current = std::move(next);
    path = rest;
  }
}

TQmtDOMNode* TQmtDOMNode::FindChildWithAttrValue(std::u16string_view AAttribute, std::u16string_view AValue) const {
  // A missing attribute reads as an empty text, so a search for an empty value also finds a child
  // without that attribute.
  for (const auto& c : FChilds)
    if (c->FAttributes.FindValue(AAttribute) == AValue) return c.get();
  return nullptr;
}

// AName may be a path. A missing node and a node without content both give an empty text.
std::u16string TQmtDOMNode::GetContent(std::u16string_view AName) const {
  const TQmtDOMNode* n = Find(AName);
  return n ? n->FContent : std::u16string();
}

std::unique_ptr<TQmtDOMNode> TQmtDOMNode::Clone() {
  std::unique_ptr<TQmtDOMNode> copy = CreateNode(nullptr);
  copy->FParent = nullptr;
  copy->FQName = FQName;
  // Each pair is a source node and its copy, whose name is already set and whose content,
  // attributes and children are still to be filled in.
  std::vector<std::pair<const TQmtDOMNode*, TQmtDOMNode*>> todo{{this, copy.get()}};
  while (!todo.empty()) {
    // The pair is copied out, because a reference into the vector would not survive pop_back.
    auto [src, dst] = todo.back();
    todo.pop_back();
    dst->FContent = src->FContent;
    dst->FAttributes.Assign(src->FAttributes);
    // All children of a node are added in order before one of them is processed, so taking the
    // last pair first does not change the order of siblings.
    for (const auto& c : src->FChilds) todo.emplace_back(c.get(), dst->AddChild(c->FQName));
  }
  return copy;
}

TQmtDOMNode* TQmtDOMNode::Insert(std::unique_ptr<TQmtDOMNode> ANode) {
  // The parent is set before the move leaves ANode empty. ANode must not be null.
  ANode->FParent = this;
  return Append(std::move(ANode));
}

// Searches the parent's list by address, so each step to a sibling costs a scan of that list. A
// node without a parent gives -1.
int TQmtDOMNode::FindIndex() const {
  if (!FParent) return -1;
  for (size_t i = 0; i < FParent->FChilds.size(); ++i)
    if (FParent->FChilds[i].get() == this) return int(i);
  return -1;
}

TQmtDOMNode* TQmtDOMNode::NextSibling() const {
  int i = FindIndex();
  // The test for a negative index comes first, because FParent may be null in that case.
  return i < 0 || i + 1 >= FParent->Count() ? nullptr : FParent->GetItems(i + 1);
}

TQmtDOMNode* TQmtDOMNode::PrevSibling() const {
  int i = FindIndex();
  // An index of 0 is the first child and -1 a node without a parent; neither has a node before it.
  return i <= 0 ? nullptr : FParent->GetItems(i - 1);
}

int32_t TQmtDOMNode::AsInteger() const { return IntOrZero(FContent); }
double TQmtDOMNode::AsFloat() const { return FloatOrZero(FContent); }

bool TQmtDOMNode::AsBoolean() const {
  bool v = false;
  return TryXmlStrToBool(FContent, v) && v;
}

double TQmtDOMNode::AsDateTime() const {
  double v = 0;
  // A text that does not parse gives 0, which is also the number of the base day itself.
  return XmlStrToDateTime(FContent, v) ? v : 0;
}

void TQmtDOMNode::SetAsInteger(int32_t AValue) { FContent = IntToXmlStr(AValue); }
void TQmtDOMNode::SetAsFloat(double AValue) { FContent = FloatToXmlStr(AValue); }
void TQmtDOMNode::SetAsBoolean(bool AValue) { FContent = AValue ? u"1" : u"0"; }
void TQmtDOMNode::SetAsDateTime(double AValue) { FContent = DateTimeToXmlStr(AValue); }

// ---- TQmtSimpleDOM ----

// Text content keeps the reader's reference decoding, so it reads like
// attribute values do.
TQmtSimpleDOM::TQmtSimpleDOM() : FRoot(TQmtSimpleDOM::CreateRootNode()) { FRoot->SetQName(u"__ROOT__"); }

TQmtSimpleDOM::~TQmtSimpleDOM() = default;

// The constructor calls this version by its class name, since an override in a subclass cannot run
// before that subclass is built.
std::unique_ptr<TQmtDOMNode> TQmtSimpleDOM::CreateRootNode() { return std::make_unique<TQmtDOMNode>(nullptr); }

// The value -1 is also the default id of an attribute. BeginTag stores what an override returns
// here.
int TQmtSimpleDOM::AttributeId(std::u16string_view) { return -1; }

void TQmtSimpleDOM::BeforeNode(std::u16string_view) {}

void TQmtSimpleDOM::Clear() {
  TQmtReadXML::Clear();
  // The stack is emptied first, as it points to nodes that the next line frees. The root stays, so
  // a pointer to it remains valid while pointers to nodes below it do not.
  FStack.clear();
  FRoot->Clear();
}

uint64_t TQmtSimpleDOM::Load(TZEQStream& AStream, bool AHtml) {
  Clear();
  // With the root on the stack, the first tag finds a parent to go under.
  FStack.push_back(FRoot.get());
  struct PopOnce {
    std::vector<TQmtDOMNode*>& s;
    // Runs when the reader throws, too. If each tag was closed, the entry popped is the root and
    // the stack is empty again; other entries stay until the next Clear.
    ~PopOnce() {
      if (!s.empty()) s.pop_back();
    }
  } pop{FStack};
  return AHtml ? TQmtReadXML::LoadFromStreamHtml(AStream) : TQmtReadXML::LoadFromStream(AStream);
}

uint64_t TQmtSimpleDOM::LoadFromStream(TZEQStream& AStream) { return Load(AStream, false); }

uint64_t TQmtSimpleDOM::LoadFromStreamHtml(TZEQStream& AStream) { return Load(AStream, true); }

uint64_t TQmtSimpleDOM::LoadFromFile(const std::filesystem::path& AFilename) {
  TZEQFileStream s(AFilename);
  return LoadFromStream(s);
}

uint64_t TQmtSimpleDOM::LoadFromString(std::u16string_view AStr) {
  TZEQMemoryStream s(zeq::ToUtf8(AStr));
  return LoadFromStream(s);
}

size_t TQmtSimpleDOM::LoadFromBuffer(const void* ABuf, size_t AMaxSize) {
  const auto* p = static_cast<const unsigned char*>(ABuf);
  // A tab, a NUL or a byte above 126 ends the run: <a/> followed by a NUL gives 4, however large
  // AMaxSize is.
  size_t n = 0;
  while (n < AMaxSize && (p[n] == 10 || p[n] == 13 || (p[n] >= 32 && p[n] <= 126))) ++n;
  TZEQMemoryStream s(std::string(reinterpret_cast<const char*>(p), n));
  LoadFromStream(s);
  return n;
}

namespace {

// Heap bytes of a text of that many units (none within the string's own room).
size_t TextBytes(size_t AUnits) {
  // The capacity of an empty string is the room inside the string object. A longer text needs its
  // units and a terminator: 20 units beyond that room count as 21 * 2 = 42 bytes before HeapCost.
  return AUnits <= std::u16string().capacity() ? 0 : zeq::HeapCost((AUnits + 1) * sizeof(char16_t));
}

}  // namespace

void TQmtSimpleDOM::BeginTag() {
  std::u16string qname = QName();
  // The hook runs before the node is added, so an override sees the tree without it.
  BeforeNode(qname);
  // Covers a tag that arrives when Load has not put the root on the stack.
  if (FStack.empty()) FStack.push_back(FRoot.get());
  TQmtDOMNode* n = FStack.back()->AddChild(qname);
  // The reader already has the element's text when it reports the tag, so the content is set here
  // and not in EndTag.
  if (HasText()) {
    std::u16string text = Text();
    // Trimmed only points into text, so its result is copied into a string of its own.
    n->SetContent(PreserveSpaces() ? std::move(text) : std::u16string(Trimmed(text)));
  }
  const TQmtXMLAttributeList& attrs = Attributes();
  for (int i = 0; i < attrs.Count(); ++i) {
    std::u16string name = attrs.GetAttributes(i);
    std::u16string value = attrs.GetValues(i);
    FoldWhitespace(value);
    n->Attributes().Add(name, value, AttributeId(name));
  }
  // The node, its attributes and texts count against the load's budget; a
  // tree lives as long as the load reads it, so nothing is given back.
  size_t bytes = zeq::HeapCost(sizeof(TQmtDOMNode)) + 2 * sizeof(void*) + TextBytes(n->QName().size()) +
                 TextBytes(n->Content().size());
  for (int i = 0; i < n->Attributes().Count(); ++i) {
    const TQmtDOMAttribute* a = n->Attributes().GetItems(i);
    bytes += zeq::HeapCost(sizeof(TQmtDOMAttribute)) + 2 * sizeof(void*) + TextBytes(a->Name().size()) +
             TextBytes(a->Value().size());
  }
  zeq::ChargeLoad(bytes);
  // From here until its end tag, new nodes become children of this one.
  FStack.push_back(n);
}

void TQmtSimpleDOM::EndTag() {
  if (FStack.size() > 1) FStack.pop_back();  // a stray end tag never pops the root
}

// ANode and everything below it, each node's attributes in order; a node
// with children is its start tag, its children and its end tag (its own
// content is not written), a childless one holds its content. Iterative, so
// deep trees cannot exhaust the stack.
void WriteDOMNode(TQmtWriteXML& AWriter, const TQmtDOMNode& ANode) {
  // The number is -1 until the node's start has been written, and after that the index of the next
  // child to write.
  std::vector<std::pair<const TQmtDOMNode*, int>> stack{{&ANode, -1}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next < 0) {
      const TQmtDOMAttributes& attrs = node->Attributes();
      // The writer is given the attributes ahead of their tag, so this must come before SimpleTag
      // or BeginTag.
      for (int i = 0; i < attrs.Count(); ++i) AWriter.AddAttribute(attrs.GetItems(i)->Name(), attrs.GetItems(i)->Value());
      next = 0;
      if (node->Count() == 0) {
        if (node->Content().empty()) {
          AWriter.SimpleTag(node->QName());
        } else {
          AWriter.BeginTag(node->QName());
          AWriter.AddText(node->Content());
          AWriter.EndTag();
        }
        stack.pop_back();
        continue;
      }
      AWriter.BeginTag(node->QName());
    }
    if (next < node->Count()) {
      // The index must be advanced before emplace_back, which can move the stack's storage; node
      // and next must not be used after that.
      const TQmtDOMNode* child = node->GetItems(next++);
      stack.emplace_back(child, -1);
      continue;
    }
    // Reached when no child is left. For a holding b, the calls are begin a, then all of b, then
    // this end tag for a.
    AWriter.EndTag();
    stack.pop_back();
  }
}

// The document element and everything below it.
void TQmtSimpleDOM::Save(TQmtWriteXML& AWriter) const {
  // Only the first child of the root is written. An empty tree writes no element but still
  // finishes the writer.
  if (FRoot->Count() > 0) WriteDOMNode(AWriter, *FRoot->GetItems(0));
  AWriter.Finish();
}

void TQmtSimpleDOM::SaveToStream(TZEQMemoryStream& AStream) const {
  TQmtWriteXML writer;
  // The target is set before Save, which writes everything and finishes the writer.
  writer.SaveToStream(AStream);
  Save(writer);
}

void TQmtSimpleDOM::SaveToFile(const std::filesystem::path& AFilename) const {
  TQmtWriteXML writer;
  writer.SaveToFile(AFilename);
  Save(writer);
}

std::u16string TQmtSimpleDOM::SaveToString() const {
  TZEQMemoryStream s;
  SaveToStream(s);
  // The writer's bytes are read as UTF-8 to get back to a UTF-16 text.
  return zeq::FromUtf8(s.Bytes());
}
