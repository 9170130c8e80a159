/*
 * Checks both outcomes of ReadUpdateConfig: the three texts it returns and the TxtError it throws.
 * One table pairs readable JSON with the expected texts, the other pairs broken input with a part
 * of the expected message. The last test looks at the tree from ParseJson itself, where duplicate
 * members are still present.
 */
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
  // A number keeps its spelling: 1.30e+2 is not turned into 130, and -0 keeps its sign. Null, an
  // array, an object and a missing member read as the same empty text, so a caller cannot tell
  // them apart.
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
    // A part of the message is enough. A position in it counts from 1: the input that ends after
    // 21 characters fails at the 22nd, just past its end.
    const char* message;
  } cases[] = {
      {u"", "启动配置是空的。"},
      {u" \r\n\t", "启动配置是空的。"},
      {u"[1,2]", "启动配置不是JSON对象。"},
      {u"\"text\"", "启动配置不是JSON对象。"},
      {uR"({"Ferrow":"1.0.0.0"})", "“Ferrow”部分不是JSON对象"},
      {uR"({"Ferrow":null})", "“Ferrow”部分不是JSON对象"},
      {uR"({"Ferrow":{"ver":"1"})", "启动配置不是有效的JSON：此处应为“,”或“}”（第22个字符）。"},
      {uR"({"Ferrow":{"ver":"1"}} x)", "JSON值后面还有多余的内容"},
      {uR"({'Ferrow':1})", "此处应为成员名"},
      {uR"({"a":01})", "此处应为“,”或“}”"},
      {uR"({"a":1.})", "此处应为数字"},
      {uR"({"a":"x)", "字符串没有结束"},
      {u"{\"a\":\"\x01\"}", "字符串中有控制字符"},
      {uR"({"a":"\x"})", "错误的转义"},
      {uR"({"a":"\u12G4"})", "错误的\\u转义"},
      {uR"({"a":tru})", "意外的字符"},
      {uR"({"a":1,})", "此处应为成员名"},
      {std::u16string(100000, u'[') , "嵌套太深"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      txt::ReadUpdateConfig(c.json);
      // Unlike FAIL, this does not return from the test, so the later cases still run.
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
  // Compares addresses: Find points into Members, at the first b (1) and not the later null, so
  // its result must not outlive v.
  EXPECT_EQ(v.Find(u"b"), &v.Members[0].Value);
}

}  // namespace
