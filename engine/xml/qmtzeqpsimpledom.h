// Simple DOM: a plain node tree of any XML part (settings, theme, document
// properties), looked up by paths of qualified names such as
// "w:settings/w:defaultTabStop".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/zeqstream.h"
#include "xml/qmtzeqpxml.h"

class TQmtWriteXML;

class TQmtDOMAttribute {
 public:
  TQmtDOMAttribute(std::u16string AName, std::u16string AValue, int AId = -1)
      : FName(std::move(AName)), FId(AId), FValue(std::move(AValue)) {}
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  int Id() const { return FId; }
  void SetId(int AValue) { FId = AValue; }
  const std::u16string& Value() const { return FValue; }
  void SetValue(std::u16string AValue) { FValue = std::move(AValue); }
  // The value as a decimal integer; 0 when it does not parse.
  int32_t AsInteger() const;
  // The value's characters narrowed to bytes, then Base64-decoded.
  std::string AsBase64() const;

 private:
  std::u16string FName;
  int FId;
  std::u16string FValue;
};

// Attributes of a node in insertion order; duplicates are allowed.
class TQmtDOMAttributes {
 public:
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  TQmtDOMAttribute* GetItems(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }

  TQmtDOMAttribute* Add(std::u16string_view AName, std::u16string_view AValue, int AId = -1);
  TQmtDOMAttribute* AddInt(std::u16string_view AName, int32_t AValue);
  TQmtDOMAttribute* AddBool(std::u16string_view AName, bool AValue);  // "1" / "0"
  TQmtDOMAttribute* AddFloat(std::u16string_view AName, double AValue);
  // Sets the first attribute of that name, or adds one.
  TQmtDOMAttribute* Update(std::u16string_view AName, std::u16string_view AValue);
  TQmtDOMAttribute* UpdateInt(std::u16string_view AName, int32_t AValue);
  TQmtDOMAttribute* UpdateBool(std::u16string_view AName, bool AValue);

  TQmtDOMAttribute* Find(std::u16string_view AName) const;
  std::u16string FindValue(std::u16string_view AName) const;
  std::u16string FindDef(std::u16string_view AName, std::u16string_view ADefault) const;
  int32_t FindValueInt(std::u16string_view AName) const;
  // The default when absent or when the value does not parse.
  int32_t FindValueIntDef(std::u16string_view AName, int32_t ADefault) const;
  int32_t FindValueInt(std::u16string_view AName, int32_t ADefault) const { return FindValueIntDef(AName, ADefault); }
  double FindValueFloat(std::u16string_view AName) const;
  double FindValueFloatDef(std::u16string_view AName, double ADefault) const;
  bool FindValueBool(std::u16string_view AName) const;
  bool FindValueBoolDef(std::u16string_view AName, bool ADefault) const;
  // Whether a word of the value (split at blanks and control characters,
  // double-quoted words kept whole) equals AMatchPrefix + AValue.
  bool EqualValue(std::u16string_view AName, std::u16string_view AMatchPrefix, std::u16string_view AValue) const;

  void Assign(const TQmtDOMAttributes& ASource);
  // name=value pairs separated by blanks.
  void Assign(std::u16string_view AText);
  std::u16string AsText() const;
  std::unique_ptr<TQmtDOMAttributes> Clone() const;

 private:
  std::vector<std::unique_ptr<TQmtDOMAttribute>> FItems;
};

class TQmtDOMNode;
// Non-owning result list of FindAll; the nodes belong to their tree.
using TQmtDOMNodeList = std::vector<TQmtDOMNode*>;

class TQmtDOMNode {
 public:
  explicit TQmtDOMNode(TQmtDOMNode* AParent);
  // Frees the subtree without recursion or allocation (Clear), so deep trees
  // cannot exhaust the stack and running out of memory cannot stop it.
  virtual ~TQmtDOMNode();
  TQmtDOMNode(const TQmtDOMNode&) = delete;
  TQmtDOMNode& operator=(const TQmtDOMNode&) = delete;

  // Creates the nodes AddChild and Clone add; a subclass grows its own node class.
  virtual std::unique_ptr<TQmtDOMNode> CreateNode(TQmtDOMNode* AParent);

  TQmtDOMNode* Parent() const { return FParent; }
  const std::u16string& QName() const { return FQName; }
  void SetQName(std::u16string AValue) { FQName = std::move(AValue); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string AValue) { FContent = std::move(AValue); }
  TQmtDOMAttributes& Attributes() { return FAttributes; }
  const TQmtDOMAttributes& Attributes() const { return FAttributes; }

  // Frees the children; content and attributes stay. Allocates nothing.
  void Clear() noexcept;
  TQmtDOMNode* AddChild(std::u16string_view AQName);
  TQmtDOMNode* AddChild(std::u16string_view AQName, std::u16string_view AContent);
  TQmtDOMNode* AddChildFloat(std::u16string_view AQName, double AContent);
  TQmtDOMNode* AddChildBool(std::u16string_view AQName, bool AContent);  // "true" / "false"
  TQmtDOMNode* AddOrGetChild(std::u16string_view AQName);
  TQmtDOMNode* CheckChild(std::u16string_view AQName) { return AddOrGetChild(AQName); }
  TQmtDOMAttribute* AddAttribute(std::u16string_view AQName, std::u16string_view AValue);
  TQmtDOMAttribute* AddAttributeInt(std::u16string_view AQName, int32_t AValue);
  TQmtDOMAttribute* AddAttributeBool(std::u16string_view AQName, bool AValue);
  TQmtDOMAttribute* AddAttributeFloat(std::u16string_view AQName, double AValue);
  TQmtDOMAttribute* CheckAttribute(std::u16string_view AQName, std::u16string_view ADefaultValue);

  int Count() const { return int(FChilds.size()); }
  TQmtDOMNode* GetItems(int AIndex) const { return FChilds.at(size_t(AIndex)).get(); }
  void Delete(int AIndex);
  // Hands the child over; it has no parent afterwards.
  std::unique_ptr<TQmtDOMNode> Detach(int AIndex);
  bool DeleteChildFirst(std::u16string_view AName);
  bool DeleteChildFirst(const std::vector<std::u16string>& ANames);
  int DeleteChildAll(std::u16string_view AName);

  // The node at a path of qualified names joined by "/" (only the first match
  // of each step is followed); nil, or when required the exception
  // "XML error: Can not find expected node \"<remaining path>\"".
  TQmtDOMNode* Find(std::u16string_view APathName, bool ARequired = false) const;
  bool Find(std::u16string_view APathName, TQmtDOMNode*& ANode) const;
  // The first of the names that names a child: its index, ANode that child; -1.
  int Find(const std::vector<std::u16string>& ANames, bool ARequired, TQmtDOMNode*& ANode) const;
  // Every node matching the path, following every matching child, in document order.
  TQmtDOMNodeList FindAll(std::u16string_view APathName) const;
  TQmtDOMNode* FindChildWithAttrValue(std::u16string_view AAttribute, std::u16string_view AValue) const;
  std::u16string GetContent(std::u16string_view AName) const;
  const std::u16string& GetContent() const { return FContent; }

  // A deep copy without parent; the copy's children have the copy's nodes as parents.
  std::unique_ptr<TQmtDOMNode> Clone();
  // Appends ANode as the last child.
  TQmtDOMNode* Insert(std::unique_ptr<TQmtDOMNode> ANode);
  int FindIndex() const;
  TQmtDOMNode* NextSibling() const;
  TQmtDOMNode* PrevSibling() const;

  const std::u16string& AsString() const { return FContent; }
  void SetAsString(std::u16string AValue) { FContent = std::move(AValue); }
  int32_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  double AsDateTime() const;  // days since 1899-12-30
  void SetAsInteger(int32_t AValue);
  void SetAsFloat(double AValue);
  void SetAsBoolean(bool AValue);  // "1" / "0"
  void SetAsDateTime(double AValue);

 private:
  TQmtDOMNode* Append(std::unique_ptr<TQmtDOMNode> ANode);

  TQmtDOMNode* FParent;  // not owned; nil for a root or a detached node
  std::u16string FQName;
  std::u16string FContent;
  TQmtDOMAttributes FAttributes;
  std::vector<std::unique_ptr<TQmtDOMNode>> FChilds;
};

// Builds a TQmtDOMNode tree from the reader's events. The root node is named
// "__ROOT__"; the document element is its first child.
// Writes ANode and everything below it as the DOM's save does: attributes in
// order, a node with children as start tag, children and end tag (its own
// content is not written), a childless node with its content as text.
void WriteDOMNode(TQmtWriteXML& AWriter, const TQmtDOMNode& ANode);

class TQmtSimpleDOM : public TQmtReadXML {
 public:
  TQmtSimpleDOM();
  ~TQmtSimpleDOM() override;

  TQmtDOMNode* Root() const { return FRoot.get(); }
  void Clear() override;
  bool Empty() const { return FRoot->Count() == 0; }
  uint64_t LoadFromStream(TZEQStream& AStream) override;
  uint64_t LoadFromStreamHtml(TZEQStream& AStream) override;
  uint64_t LoadFromFile(const std::filesystem::path& AFilename);
  // UTF-8 encodes the text and loads it.
  uint64_t LoadFromString(std::u16string_view AStr);
  // Loads the leading run of line breaks and printable ASCII; gives its length.
  size_t LoadFromBuffer(const void* ABuf, size_t AMaxSize);

  // Writes the document element and everything below it through the XML
  // writer: each node's attributes in order, a node with children as start
  // tag, children and end tag (its own content is not written), a childless
  // node with its content as text. SaveToFile replaces its target only with
  // a whole file; it raises "Can not write file <name>" when the file fails.
  void SaveToStream(TZEQMemoryStream& AStream) const;
  void SaveToFile(const std::filesystem::path& AFilename) const;
  std::u16string SaveToString() const;

 protected:
  virtual std::unique_ptr<TQmtDOMNode> CreateRootNode();
  virtual int AttributeId(std::u16string_view AName);
  virtual void BeforeNode(std::u16string_view AQName);
  void BeginTag() override;
  void EndTag() override;

 private:
  uint64_t Load(TZEQStream& AStream, bool AHtml);
  void Save(TQmtWriteXML& AWriter) const;

  std::vector<TQmtDOMNode*> FStack;  // nodes of the tree, not owned
  std::unique_ptr<TQmtDOMNode> FRoot;
};
