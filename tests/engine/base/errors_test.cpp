/*
 * Checks how the error manager turns a numbered report into text, counts it, collects it and
 * raises it. The number selects the wording, while the level decides whether the text is kept and
 * whether a ZEQException follows. Reports add up in one manager, so the table tests take a fresh
 * one for each row, and in the longer tests the expected counts depend on the order of the calls.
 */
#include "base/zeqerrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list starts empty on each call, so a result holds just what the manager reports at that
// moment.
std::vector<std::u16string> Errors(const TZEQErrorManager& AManager) {
  std::vector<std::u16string> list;
  AManager.GetErrors(list);
  return list;
}

std::vector<std::u16string> Warnings(const TZEQErrorManager& AManager) {
  std::vector<std::u16string> list;
  AManager.GetWarnings(list);
  return list;
}

TEST(ErrorManager, ErrorTexts) {
  struct Case {
    int32_t number;
    std::u16string_view text;
  };
  // 4500 passes its argument through as the whole text, 4501 and 4503 ignore it, and a number
  // without a wording falls back to "Error" and the number, dropping the argument.
  const Case cases[] = {
      {4004, u"Missing quote in formula: a"},
      {4006, u"Error in formula: a"},
      {4100, u"Duplicate bookmark name \"a\""},
      {4500, u"a"},
      {4501, u"Invalid report band comment. Start and end must be on the same table row."},
      {4502, u"Band \"a\" is allready defined"},
      {4503, u"All bands must be in the same table"},
      {1234, u"Error 1234"},
  };
  for (const Case& c : cases) {
    TZEQErrorManager m;
    m.Error(u"a", c.number);
    // Stops the test here on an empty list, since the next lines read its first entry.
    ASSERT_EQ(m.Text().size(), 1u);
    EXPECT_EQ(m.Text()[0].FText, c.text);
    EXPECT_EQ(m.Text()[0].FNumber, c.number);
    EXPECT_EQ(m.ErrorCount(), 1);
    EXPECT_EQ(m.Count(), 1);
  }
}

TEST(ErrorManager, WarningTextsAndFormats) {
  struct Case {
    int32_t number;
    std::u16string_view text;
  };
  // 3499 and 3523 lie just outside one range of known numbers and 3700 just past another, so they
  // get the fallback text.
  const Case cases[] = {
      {3499, u"Warning 3499"},
      {3523, u"Warning 3523"},
      {3500, u"Can not find Data Set \"x\""},
      {3501, u"x"},
      {3512, u"Invalid color value \"x\""},
      {3520, u"Missing argument in formula \"x\""},
      {3522, u"x"},
      {3600, u"x"},  // the engine's own checks keep their text
      {3699, u"x"},
      {3700, u"Warning 3700"},
  };
  for (const Case& c : cases) {
    TZEQErrorManager m;
    m.Warning(u"x", c.number);
    EXPECT_EQ(Warnings(m), std::vector<std::u16string>{std::u16string(c.text)}) << c.number;
    EXPECT_EQ(m.WarningCount(), 1);
  }

  // Reports with a list of arguments use a second set of formats: 3501 is a full sentence here,
  // but only its argument in the table above.
  TZEQErrorManager m;
  m.Warning({u"a", u"b"}, 3500);  // no format: nothing at all
  EXPECT_EQ(m.WarningCount(), 0);
  EXPECT_TRUE(m.Text().empty());
  // Document text fills %s and is never read as a format itself.
  m.Warning({u"%s%n%d", u"F"}, 3501);
  // The format has two places and gets one argument, so the band name comes out empty.
  m.Warning({u"p"}, 3522);
  m.Error({u"A", u"B"}, 4500);
  // 4501 has no format for a list, so this report changes neither the count nor the texts.
  m.Error({u"A", u"B"}, 4501);
  EXPECT_EQ(m.WarningCount(), 2);
  EXPECT_EQ(m.ErrorCount(), 1);
  EXPECT_EQ(Warnings(m), (std::vector<std::u16string>{u"Unknown Data Set \"%s%n%d\" in Field \"F\"",
                                                       u"Unknown barcode type \"p\" in band \"\""}));
  EXPECT_EQ(Errors(m), std::vector<std::u16string>{u"Parent band \"A\" can not have child band \"B\""});
  m.Error(u"", 4500);  // an empty text is counted but not collected
  EXPECT_EQ(m.ErrorCount(), 2);
  EXPECT_EQ(Errors(m).size(), 1u);
}

TEST(ErrorManager, LevelsRaisingAndIgnoredReports) {
  TZEQErrorManager m;
  // Of these five calls only the message leaves a text, under number 1000, and even that one is
  // not counted.
  m.Message(u"note");
  m.Hint(u"h", 2000);
  m.Fatal(u"f", 5000);
  m.Fatal({u"f"}, 5000);
  m.Debug(u"d");
  EXPECT_EQ(m.MessageCount(), 0);
  EXPECT_EQ(m.Count(), 0);
  ASSERT_EQ(m.Text().size(), 1u);
  EXPECT_EQ(m.Text()[0].FNumber, 1000);
  std::vector<std::u16string> messages;
  m.GetMessages(messages);
  EXPECT_EQ(messages, std::vector<std::u16string>{u"note"});
  EXPECT_TRUE(Errors(m).empty());

  TZEQErrorLevels levels = TZEQErrorLevels::All();
  levels.Exclude(aelError);
  m.SetLevels(levels);
  // Raising is switched on for errors while their level is off, which shows that the level decides
  // first.
  m.SetException({aelError});
  m.Error(u"a", 4100);  // counted, not collected, not raised
  EXPECT_EQ(m.ErrorCount(), 1);
  EXPECT_TRUE(Errors(m).empty());

  m.SetLevels(TZEQErrorLevels::All());
  // The exception is caught by hand so that its text can be compared. The report is counted and
  // collected before it is raised, as the checks after the block show.
  try {
    m.Error(u"a", 4100);
    ADD_FAILURE() << "no exception";
  } catch (const ZEQException& e) {
    EXPECT_STREQ(e.what(), "Duplicate bookmark name \"a\"");
  }
  EXPECT_EQ(m.ErrorCount(), 2);
  EXPECT_EQ(Errors(m).size(), 1u);
  EXPECT_NO_THROW(m.Warning(u"x", 3501));  // only errors were switched to raising
}

TEST(ErrorManager, ClearKeepsLevelsAndEvent) {
  TZEQErrorManager m;
  m.SetException({aelWarning});
  bool called = false;
  m.SetOnError([&](void*, TZEQErrorLevel, int32_t, const std::u16string&) { called = true; });
  // Only warnings raise here, so this error returns normally and leaves something for Clear to
  // remove.
  m.Error(u"a", 4100);
  EXPECT_THROW(m.Warning(u"w", 3510), ZEQException);
  m.Clear();
  EXPECT_EQ(m.ErrorCount() + m.WarningCount() + m.Count(), 0);
  EXPECT_TRUE(m.Text().empty());
  EXPECT_EQ(m.Exception(), TZEQErrorLevels{aelWarning});
  EXPECT_EQ(m.Levels(), TZEQErrorLevels::All());
  ASSERT_TRUE(m.OnError());
  EXPECT_FALSE(called);  // stored only, never called by the manager
}

}  // namespace
