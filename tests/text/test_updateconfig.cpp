#include <gtest/gtest.h>

#include <string>

#include "text/txtencoding.h"
#include "text/updateconfig.h"

namespace {

struct TReadCase {
  const char* name;
  const char16_t* json;
  const char16_t* ver;
  const char16_t* msg;
  const char16_t* downurl;
};

TEST(ReadUpdateConfig, MembersAsTexts) {
  const TReadCase cases[] = {
      {"plain", uR"({"Ferrow":{"ver":"1.3.0.0","msg":"a||b","downurl":"http://h/x"}})",
       u"1.3.0.0", u"a||b", u"http://h/x"},
      {"first duplicate counts",
       uR"({"Ferrow":{"ver":"1","ver":"2"},"Ferrow":{"ver":"3"}})", u"1", u"", u""},
      {"names exact", uR"({"ferrow":{"ver":"1"},"Ferrow":{"Ver":"2","msg":"m"}})", u"", u"m", u""},
      {"null and missing", uR"({"Ferrow":{"ver":null}})", u"", u"", u""},
      {"missing section", uR"({"Other":{"ver":"1.0.0.0"}})", u"", u"", u""},
      {"literal texts", uR"({"Ferrow":{"ver":1.30e+2,"msg":true,"downurl":false}})", u"1.30e+2",
       u"true", u"false"},
      {"containers read empty", uR"({"Ferrow":{"ver":[1],"msg":{"a":"b"},"downurl":-0}})", u"",
       u"", u"-0"},
      {"escapes", uR"( {"Ferrow" : {"msg":"\u4e2d\"\\\/\n\t","ver":"1.0 "}} )", u"1.0 ",
       u"\u4e2d\"\\/\n\t", u""},
      {"extra members", uR"({"a":[1,{"b":null}],"Ferrow":{"x":1,"ver":"2.0.0.0"},"z":"q"})",
       u"2.0.0.0", u"", u""},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const txt::TUpdateConfig cfg = txt::ReadUpdateConfig(c.json);
    EXPECT_EQ(cfg.ver, c.ver);
    EXPECT_EQ(cfg.msg, c.msg);
    EXPECT_EQ(cfg.downurl, c.downurl);
  }
}

TEST(ReadUpdateConfig, FailuresNameTheProblem) {
  struct {
    std::u16string json;
    const char* message;
  } cases[] = {
      {u"", "empty"},
      {u" \r\n\t", "empty"},
      {u"[1,2]", "not a JSON object"},
      {u"\"text\"", "not a JSON object"},
      {uR"({"Ferrow":"1.0.0.0"})", "\"Ferrow\""},
      {uR"({"Ferrow":null})", "\"Ferrow\""},
      {uR"({"Ferrow":{"ver":"1"})", "expected \",\" or \"}\" at character 22"},
      {uR"({"Ferrow":{"ver":"1"}} x)", "after the JSON value"},
      {uR"({'Ferrow':1})", "member name"},
      {uR"({"a":01})", "expected \",\" or \"}\""},
      {uR"({"a":1.})", "digit"},
      {uR"({"a":"x)", "unterminated"},
      {u"{\"a\":\"\x01\"}", "control character"},
      {uR"({"a":"\x"})", "bad escape"},
      {uR"({"a":"\u12G4"})", "\\u escape"},
      {uR"({"a":tru})", "unexpected character"},
      {uR"({"a":1,})", "member name"},
      {std::u16string(100000, u'[') , "nesting too deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      txt::ReadUpdateConfig(c.json);
      ADD_FAILURE() << "no error";
    } catch (const txt::TxtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Every member is kept, in order, duplicates included; Find gives the first.
TEST(ParseJson, ObjectsKeepEveryMemberInOrder) {
  const txt::TJsonValue v = txt::ParseJson(uR"({"b":1,"a":[true,"x"],"b":null})");
  ASSERT_EQ(v.Kind, txt::TJsonValue::jkObject);
  ASSERT_EQ(v.Members.size(), 3u);
  EXPECT_EQ(v.Members[0].Name, u"b");
  EXPECT_EQ(v.Members[0].Value.Text, u"1");
  EXPECT_EQ(v.Members[1].Name, u"a");
  ASSERT_EQ(v.Members[1].Value.Items.size(), 2u);
  EXPECT_EQ(v.Members[1].Value.Items[1].Text, u"x");
  EXPECT_EQ(v.Members[2].Value.Kind, txt::TJsonValue::jkNull);
  EXPECT_EQ(v.Find(u"b"), &v.Members[0].Value);
}

}  // namespace
