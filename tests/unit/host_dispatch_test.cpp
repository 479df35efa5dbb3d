// The method table and the dispatch part: identifiers, lookups, the failure
// statuses, the string form's conversion, and calls of page functions.
#include <climits>
#include <cstring>

#include "host_test_support.h"

namespace {

// Adds one string-form method, as a derived window does, and records what
// the dispatcher hands it.
class RecordingControl : public TestHtmlControl {
 public:
  // Runs after the base constructor has registered its twelve methods, so this one gets the
  // thirteenth identifier, 100012. The last argument selects the string form.
  RecordingControl() { RegisterMethod(L"Record", &RecordingControl::Record, true); }

  const char* Record(int argc, char** argv) {
    ++calls;
    this->argc = argc;
    // Copies all 256 slots, not just argc of them, so tests can look past the last argument; the
    // dispatcher must therefore pass an array of that size. The pointers are kept for comparison,
    // while the texts are copied during the call.
    slots.assign(argv, argv + 256);
    texts.clear();
    // A std::string must not be built from a null pointer, and the marker keeps a null apart from
    // an empty text.
    for (int i = 0; i < argc; ++i) texts.emplace_back(argv[i] ? argv[i] : "<null>");
    return answer;
  }

  int calls = 0;
  int argc = -1;
  std::vector<char*> slots;
  std::vector<std::string> texts;
  const char* answer = "ok";
};

DISPID IdOf(IDispatch* dispatch, const wchar_t* name) {
  // GetIDsOfNames takes writable strings, so the literal is copied first.
  std::wstring copy = name;
  LPOLESTR names[1] = {copy.data()};
  // Starts at a value no method has, so an identifier that was not written is noticed.
  DISPID id = 12345;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << copy;
  return id;
}

// DISPPARAMS holds the arguments in reverse, so element 0 of the vector is the last one the script
// wrote. The caller keeps ownership of the variants and clears them afterwards.
HRESULT InvokeWith(IDispatch* dispatch, DISPID id, std::vector<VARIANT>& lastFirst, VARIANT* result) {
  DISPPARAMS params = {lastFirst.empty() ? nullptr : lastFirst.data(), nullptr,
                       static_cast<UINT>(lastFirst.size()), 0};
  return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                          nullptr, nullptr);
}

void ClearAll(std::vector<VARIANT>& variants) {
  for (VARIANT& v : variants) VariantClear(&v);
}

TEST(HostMethodTable, IdentifiersFollowTheOrderOfRegistration) {
  RecordingControl control;
  const wchar_t* const names[] = {L"Show",       L"Close",        L"SetTitle",
                                  L"DragWindow", L"ResizeWindow", L"MinimizeWindow",
                                  L"ToggleMaximizeNormalWindow",  L"SetOpacity",
                                  L"Quit",       L"LaunchVeltro", L"UILog",
                                  L"SpawnBrowser", L"Record"};
  // The list is in order of registration and identifiers count up from 100000, so inserting a
  // method in the middle would shift those after it.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(IdOf(&control, names[i]), 100000 + i) << names[i];
  EXPECT_EQ(control.m_methods.size(), 13u);
  EXPECT_FALSE(control.m_methods.at(L"Show").isStringForm);
  EXPECT_TRUE(control.m_methods.at(L"Record").isStringForm);
}

TEST(HostMethodTable, PlainControlHasTwelveMethods) {
  TestHtmlControl control;
  EXPECT_EQ(control.m_methods.size(), 12u);
  DISPID id = 0;
  EXPECT_TRUE(control.FindMethodId(L"SpawnBrowser", &id));
  // The twelfth method has index 11, hence 100011.
  EXPECT_EQ(id, 100011);
  // The next identifier belongs to nobody.
  EXPECT_EQ(control.InvokeMethod(100012, nullptr, nullptr), E_NOTIMPL);
}

TEST(HostMethodTable, NamesAreCaseSensitiveAndLookupFailsWithUnknownId) {
  TestHtmlControl control;
  // A different case, a trailing space and an empty name are all unknown; nothing is trimmed or
  // folded.
  for (const wchar_t* name : {L"show", L"SHOW", L"Show ", L"", L"Foo"}) {
    std::wstring copy = name;
    LPOLESTR names[1] = {copy.data()};
    // A failed lookup must overwrite the 7 with DISPID_UNKNOWN, so that a caller ignoring the
    // status does not use a stale identifier.
    DISPID id = 7;
    EXPECT_EQ(control.GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME) << copy;
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_FALSE(control.FindMethodId(name, &id));
  }
}

TEST(HostMethodTable, DuplicateNameKeepsTheFirstRegistration) {
  RecordingControl control;
  // The second registration changes neither the identifier nor the form; replacing the entry would
  // send existing callers of Show to Record.
  control.RegisterMethod(L"Show", &RecordingControl::Record, true);
  EXPECT_EQ(control.m_methods.size(), 13u);
  EXPECT_EQ(IdOf(&control, L"Show"), 100000);
  EXPECT_FALSE(control.m_methods.at(L"Show").isStringForm);
}

TEST(HostDispatch, InvokeRefusesSmallAndUnassignedIdentifiers) {
  RecordingControl control;
  // 0, standard identifiers, browser events (BeforeNavigate2 250,
  // DocumentComplete 259), just below the first, and past the last.
  for (DISPID id : {0, -1, -3, INT_MIN, 250, 259, 99999, 100013, INT_MAX}) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(control.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              E_NOTIMPL)
        << id;
    // A refused call must leave the result as the caller initialized it.
    EXPECT_EQ(result.vt, VT_EMPTY);
  }
  EXPECT_EQ(control.calls, 0);
}

class HostRawForm : public HostTest {};

TEST_F(HostRawForm, SucceedsWhateverTheArguments) {
  CreateControl();
  // SetTitle with a number: nothing to read, still S_OK.
  std::vector<VARIANT> args = {IntVariant(5)};
  EXPECT_EQ(InvokeWith(control.get(), 100002, args, nullptr), S_OK);
  EXPECT_EQ(GetWindowTextLengthW(control->m_hWnd), 0);
  // No argument block at all.
  EXPECT_EQ(control->Invoke(100002, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            S_OK);
}

TEST(HostDispatch, InterfacesOfTheDispatchPart) {
  TestHtmlControl control;
  // All three interfaces must yield this one pointer, as COM identity requires for IUnknown. The
  // cast fixes which base it is.
  IDispatch* self = static_cast<DWebBrowserEvents2*>(&control);
  for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &DIID_DWebBrowserEvents2}) {
    void* object = nullptr;
    EXPECT_EQ(control.QueryInterface(*iid, &object), S_OK);
    EXPECT_EQ(object, self);
  }
  for (const IID* iid : {&IID_IDispatchEx, &IID_IWebBrowser2, &IID_IConnectionPoint}) {
    // Starts non-null, so the test sees that a refused query clears the pointer.
    void* object = &control;
    EXPECT_EQ(control.QueryInterface(*iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
  }
  // The object does not count references: both calls return 1, and Release must not delete a
  // control that lives on the stack.
  EXPECT_EQ(control.AddRef(), 1u);
  EXPECT_EQ(control.Release(), 1u);
  UINT count = 9;
  ITypeInfo* info = nullptr;
  EXPECT_EQ(control.GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(control.GetTypeInfo(0, 0, &info), E_NOTIMPL);
}

struct NarrowingCase {
  const char* label;
  std::wstring text;
  std::string expected;
};

// Narrowing keeps the low byte of each unit without regard to a code page. U+0141 becomes 0x41, an
// 'A', and U+0100 becomes 0, which ends the C string early, so three units arrive as "A".
TEST(HostStringForm, NarrowsEachArgumentByItsLowBytes) {
  const NarrowingCase cases[] = {
      {"ascii", L"Hello", "Hello"},
      {"empty", L"", ""},
      {"e acute", std::wstring(1, 0xE9), "\xE9"},
      {"U+0100 ends the text", std::wstring{L'A', 0x0100, L'B'}, "A"},
      {"U+0141 keeps its low byte", std::wstring{L'x', 0x0141}, "xA"},
  };
  for (const NarrowingCase& c : cases) {
    RecordingControl control;
    std::vector<VARIANT> args = {TextVariant(c.text)};
    EXPECT_EQ(InvokeWith(&control, IdOf(&control, L"Record"), args, nullptr), S_OK);
    // Asserted, not just expected, because the next line indexes the vector.
    ASSERT_EQ(control.texts.size(), 1u) << c.label;
    EXPECT_EQ(control.texts[0], c.expected) << c.label;
    // The caller's text is left as it was.
    EXPECT_EQ(std::wstring(args[0].bstrVal, SysStringLen(args[0].bstrVal)), c.text) << c.label;
    ClearAll(args);
  }
}

TEST(HostStringForm, FirstUnitAbove255GoesOnUnconverted) {
  RecordingControl control;
  std::vector<VARIANT> args = {TextVariant(std::wstring{0x03A9, L'a'})};
  EXPECT_EQ(InvokeWith(&control, IdOf(&control, L"Record"), args, nullptr), S_OK);
  // The method gets the caller's own BSTR memory, not a narrowed copy. Just the pointer is
  // compared, since its content is UTF-16 and not a char text.
  EXPECT_EQ(control.slots[0], reinterpret_cast<char*>(args[0].bstrVal));
  ClearAll(args);
}

TEST(HostStringForm, ScriptOrderAndAbsentTexts) {
  RecordingControl control;
  VARIANT nullText;
  VariantInit(&nullText);
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  // Last argument first: the script wrote ("first", 42, null string, "last").
  std::vector<VARIANT> lastFirst = {TextVariant(L"last"), nullText, IntVariant(42),
                                    TextVariant(L"first")};
  EXPECT_EQ(InvokeWith(&control, IdOf(&control, L"Record"), lastFirst, nullptr), S_OK);
  EXPECT_EQ(control.argc, 4);
  // The number and the null string both arrive as empty texts rather than null pointers, and still
  // count towards argc, so later arguments keep their positions.
  EXPECT_EQ(control.texts, (std::vector<std::string>{"first", "", "", "last"}));
  // The slot after the last argument is null.
  EXPECT_EQ(control.slots[4], nullptr);
  ClearAll(lastFirst);
}

TEST(HostStringForm, AtMost256Arguments) {
  // 256 arguments fill the whole array, leaving no null slot at the end. One more is refused
  // before the method runs, and the result stays empty.
  for (UINT count : {256u, 257u}) {
    RecordingControl control;
    std::vector<VARIANT> args;
    for (UINT i = 0; i < count; ++i) args.push_back(TextVariant(L"a"));
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = InvokeWith(&control, IdOf(&control, L"Record"), args, &result);
    if (count == 256) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(control.argc, 256);
      for (char* slot : control.slots) EXPECT_NE(slot, nullptr);
    } else {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_EQ(control.calls, 0);
      EXPECT_EQ(result.vt, VT_EMPTY);
    }
    VariantClear(&result);
    ClearAll(args);
  }
}

TEST(HostStringForm, ResultIsConvertedThroughTheAnsiCodePage) {
  struct Case {
    const char* answer;
    bool withResult;
    bool nullString;
    std::wstring expected;
  };
  // Byte 0x80 becomes U+20AC in code page 1252 and would be U+0080 if merely widened. A null
  // answer still gives VT_BSTR, with a null string in it. Without a result to fill, the method
  // runs all the same.
  const Case cases[] = {
      {"ok", true, false, L"ok"},
      {"\x80\xE9", true, false, std::wstring{0x20AC, 0xE9}},  // Windows-1252
      {nullptr, true, true, L""},
      {"ok", false, false, L""},
  };
  for (const Case& c : cases) {
    RecordingControl control;
    control.answer = c.answer;
    std::vector<VARIANT> none;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(InvokeWith(&control, IdOf(&control, L"Record"), none, c.withResult ? &result : nullptr),
              S_OK);
    EXPECT_EQ(control.calls, 1);
    if (!c.withResult) {
      EXPECT_EQ(result.vt, VT_EMPTY);
      continue;
    }
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(result.bstrVal == nullptr, c.nullString);
    if (result.bstrVal) {
      EXPECT_EQ(std::wstring(result.bstrVal, SysStringLen(result.bstrVal)), c.expected);
    }
    VariantClear(&result);
  }
}

class HostCallJScript : public HostTest {};

TEST_F(HostCallJScript, RunsThePageFunctionWithTheCallersArguments) {
  CreateControl();
  // Starts at 99, so the 0 expected later proves that the page function ran and saw an empty
  // argument list.
  UINT seenCount = 99;
  hl::DefinePageFunction(L"Answer", [&](DISPPARAMS* params, VARIANT* result) {
    seenCount = params->cArgs;
    result->vt = VT_I4;
    result->lVal = 42;
    return S_OK;
  });
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(control->CallJScript(L"Answer", &none, &result), S_OK);
  EXPECT_EQ(seenCount, 0u);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 42);
}

TEST_F(HostCallJScript, UndefinedNameFailsAndRunsNothing) {
  CreateControl();
  int calls = 0;
  hl::DefinePageFunction(L"displayCloseModal", [&](DISPPARAMS*, VARIANT*) {
    ++calls;
    return S_OK;
  });
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  // The page defines the name with a small d, so the lookup must be case-sensitive and fail before
  // anything is called.
  EXPECT_EQ(control->CallJScript(L"DisplayCloseModal", &none, &result), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(calls, 0);
}

TEST_F(HostCallJScript, FailsWithoutABrowser) {
  // Two states have no browser: a control whose window was not created yet, and one whose browser
  // could not be created.
  control = std::make_unique<TestHtmlControl>();
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_TRUE(FAILED(control->CallJScript(L"DisplayCloseModal", &none, nullptr)));
  hl::SetBrowserCreationFails(true);
  // The window comes up even though the browser fails, so a valid window does not mean that the
  // page can be called.
  ASSERT_NE(control->CreateHidden(), nullptr);
  EXPECT_TRUE(FAILED(control->CallJScript(L"DisplayCloseModal", &none, nullptr)));
}

}  // namespace
