#pragma once
// The start-up configuration: a JSON object whose "Ferrow" section names the version
// that may run, the message shown to other versions and their download address.
#include <string>
#include <string_view>
#include <vector>

namespace txt {

struct TJsonMember;

// A parsed JSON value. Numbers and literals keep the text they were written as.
struct TJsonValue {
  enum TKind { jkNull, jkFalse, jkTrue, jkNumber, jkString, jkArray, jkObject };
  TKind Kind = jkNull;
  std::u16string Text;               // string contents, or the literal's JSON text
  std::vector<TJsonMember> Members;  // objects, in order
  std::vector<TJsonValue> Items;     // arrays

  // The first member of that exact name; nullptr when absent or not an object.
  const TJsonValue* Find(std::u16string_view name) const;
};

// A named member of an object (a plain struct: std::pair cannot hold the value type
// while that is still incomplete).
struct TJsonMember {
  std::u16string Name;
  TJsonValue Value;
};

// Strict JSON (RFC 8259) with a nesting limit. Throws TxtError naming the problem and
// its position for blank text, malformed JSON or content after the value.
TJsonValue ParseJson(std::u16string_view text);

// A member read as text: absent and null give the empty text, numbers and truth values
// their JSON text, strings their contents; arrays and objects give the empty text.
std::u16string JsonMemberText(const TJsonValue* value);

struct TUpdateConfig {
  std::u16string ver;
  std::u16string msg;
  std::u16string downurl;
};

// The "Ferrow" section's three members as texts (a missing section gives three empty
// texts). Throws TxtError when the text is not a JSON object or "Ferrow" is not one.
TUpdateConfig ReadUpdateConfig(std::u16string_view text);

}  // namespace txt
