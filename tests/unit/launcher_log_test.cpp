// Quit and UILog: the records they write, letter for letter, and the quit
// message of Quit.
#include "launcher_test_support.h"

namespace launcher_test {
namespace {

using LauncherRecords = LauncherTest;

// Quit is called once with no arguments and once with a string, a number and undefined, and both
// passes must have the same effect: one info record, a quit message with code 0 and no shell call.
TEST_F(LauncherRecords, QuitLogsThenPostsZeroWhateverItsArguments) {
  const std::vector<hl::ScriptValue> argumentLists[] = {{}, {std::wstring(L"now"), 1, hl::Undefined{}}};
  hl::Browser& page = OpenPage();
  for (const auto& arguments : argumentLists) {
    ClearShellCalls();
    // The capture keeps growing for the whole test, so each pass compares only the records added
    // after this count. Without it the second pass would see two records and fail.
    const size_t before = Records().size();
    EXPECT_EQ(page.CallExternal(L"Quit", arguments), S_OK);
    const std::vector<LogRecord> records = Records();
    EXPECT_EQ(std::vector<LogRecord>(records.begin() + before, records.end()),
              std::vector<LogRecord>{Info("User trying to close Launcher, exiting now...")});
    EXPECT_EQ(TakeQuitCode(), 0);
    EXPECT_EQ(TakeQuitCode(), std::nullopt);  // one quit message per call
    EXPECT_TRUE(ShellCalls().empty());
  }
}

// An argument as the page's call hands it over.
struct Arg {
  // The kind alone picks the VARIANT type, and text is read only for Text. Text and NullText both
  // become VT_BSTR, the latter with a null pointer.
  enum Kind { Text, NullText, Number, Undefined, Null } kind;
  std::wstring text;
};
Arg T(std::wstring text) { return {Arg::Text, std::move(text)}; }
const Arg kNullText = {Arg::NullText, {}};
const Arg kNumber = {Arg::Number, {}};
const Arg kUndefined = {Arg::Undefined, {}};
const Arg kNull = {Arg::Null, {}};

// The caller owns the result and must pass it to VariantClear, because the Text case allocates a
// string. Undefined keeps the VT_EMPTY that VariantInit set.
VARIANT ToVariant(const Arg& a) {
  VARIANT v;
  VariantInit(&v);
  switch (a.kind) {
    case Arg::Text:
      v.vt = VT_BSTR;
      // The length is passed explicitly so that a NUL inside the text reaches the call; a copy
      // that stopped at the first NUL would make the two NUL cases prove nothing.
      v.bstrVal = SysAllocStringLen(a.text.data(), static_cast<UINT>(a.text.size()));
      break;
    case Arg::NullText:
      v.vt = VT_BSTR;
      v.bstrVal = nullptr;
      break;
    case Arg::Number:
      v.vt = VT_I4;
      v.lVal = 0x12345678;  // read as a pointer, this would crash
      break;
    case Arg::Undefined: break;
    case Arg::Null: v.vt = VT_NULL; break;
  }
  return v;
}

TEST_F(LauncherRecords, UILogWritesOneRecordPerCall) {
  // The count 12 is 6 for "before", 1 for the NUL and 5 for "after"; without it the constructor
  // would stop at the NUL.
  const std::wstring kNulInside(L"before\0after", 12);
  struct Case {
    const char* label;
    std::vector<Arg> args;  // in script order
    LogRecord record;
  };
  const std::string invalidCount = "UILog() JS call made from UI with invalid number of parameters: ";
  // Exactly "error" gives an error record and any other level an info record. A count other than
  // two gives an error naming that count, and an argument that is not a string reads as empty
  // text.
  const Case cases[] = {
      {"level error", {T(L"error"), T(L"it broke")}, Error("UI-ERROR: \"it broke\"")},
      {"Error is another level", {T(L"Error"), T(L"m")}, Info("UI-INFO: \"m\"")},
      {"ERROR is another level", {T(L"ERROR"), T(L"m")}, Info("UI-INFO: \"m\"")},
      {"warning", {T(L"warning"), T(L"careful")}, Info("UI-INFO: \"careful\"")},
      {"empty level", {T(L""), T(L"m")}, Info("UI-INFO: \"m\"")},
      {"no arguments", {}, Error(invalidCount + "0")},
      {"one argument", {T(L"error")}, Error(invalidCount + "1")},
      {"three arguments", {T(L"error"), T(L"a"), T(L"b")}, Error(invalidCount + "3")},
      {"empty message", {T(L"error"), T(L"")}, Error("UI-ERROR: \"\"")},
      {"null message", {T(L"info"), kNullText}, Info("UI-INFO: \"\"")},
      {"null level", {kNullText, T(L"m")}, Info("UI-INFO: \"m\"")},
      {"message up to its NUL", {T(L"error"), T(kNulInside)}, Error("UI-ERROR: \"before\"")},
      {"level up to its NUL", {T(std::wstring(L"error\0x", 7)), T(L"m")}, Error("UI-ERROR: \"m\"")},
      {"number as level", {kNumber, T(L"m")}, Info("UI-INFO: \"m\"")},
      {"number as message", {T(L"error"), kNumber}, Error("UI-ERROR: \"\"")},
      {"undefined message", {T(L"info"), kUndefined}, Info("UI-INFO: \"\"")},
      {"script null message", {T(L"error"), kNull}, Error("UI-ERROR: \"\"")},
      {"U+00E9 becomes one byte", {T(L"info"), T(L"caf\u00e9")}, Info("UI-INFO: \"caf\xe9\"")},
  };
  hl::Browser& page = OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<VARIANT> args;
    for (const Arg& a : c.args) args.push_back(ToVariant(a));
    VARIANT result;
    VariantInit(&result);
    const size_t before = Records().size();

    EXPECT_EQ(page.CallExternalVariants(L"UILog", args, &result), S_OK);

    EXPECT_EQ(result.vt, VT_EMPTY);  // the call yields no value
    const std::vector<LogRecord> records = Records();
    EXPECT_EQ(std::vector<LogRecord>(records.begin() + before, records.end()), std::vector<LogRecord>{c.record});
    // The strings are released only after the call and the comparisons.
    for (VARIANT& v : args) VariantClear(&v);
  }
  // Checked once after the loop: a quit message posted by any of the cases would still be waiting
  // here.
  EXPECT_EQ(TakeQuitCode(), std::nullopt);
}

}  // namespace
}  // namespace launcher_test
