// The res: address rules and the EOT reader, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eot.h"
#include "res_url.h"
#include "text.h"

namespace {

using platform::gtk::ParseResUrl;

// One address and what ParseResUrl must make of it. Rows with valid false leave type and name
// null, so those two may be read only after valid has been checked.
struct UrlCase {
  const char* uri;
  bool valid;
  const wchar_t* type;
  const wchar_t* name;
  bool sfnt;
};

class ResUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ResUrlTest, Parses) {
  const UrlCase& c = GetParam();
  // The module path is passed with a plain space, so an address with %20 and one with a raw space
  // both have to come out equal to it.
  const auto address = ParseResUrl(c.uri, "/opt/My App/Launcher");
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_EQ(address.has_value(), c.valid) << c.uri;
  if (!c.valid) return;
  EXPECT_EQ(address->type, c.type);
  EXPECT_EQ(address->name, c.name);
  EXPECT_EQ(address->wantsSfnt, c.sfnt);
}

// Rows are named by index, Case0 onwards, since a gtest name may not hold the punctuation of an
// address. A row added in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ResUrlTest,
    ::testing::Values(
        UrlCase{"res:///opt/My%20App/Launcher/index.html", true, L"", L"index.html", false},
        UrlCase{"res:///opt/My App/Launcher/index.html", true, L"", L"index.html", false},
        UrlCase{"RES:///opt/My%20App/Launcher/CSS/a.css", true, L"CSS", L"a.css", false},
        UrlCase{"res:///opt/My%20App/Launcher/EOT/f.eot?#iefix", true, L"EOT", L"f.eot", false},
        UrlCase{"res:///opt/My%20App/Launcher/EOT/f.eot?sfnt", true, L"EOT", L"f.eot", true},
        UrlCase{"res:///opt/My%20App/Launcher/JS/a.js#top", true, L"JS", L"a.js", false},
        UrlCase{"res:///opt/My%20App/Launcher/%C3%A9.html", true, L"", L"\u00e9.html", false},
        // Another module, or this module's path as a prefix of another.
        UrlCase{"res:///opt/My%20App/Other/index.html", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/My%20App/Launcher2/index.html", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/my%20app/launcher/index.html", false, nullptr, nullptr, false},
        // No name, too many parts, an escaped slash or NUL, another scheme.
        UrlCase{"res:///opt/My%20App/Launcher/", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/My%20App/Launcher", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/My%20App/Launcher/A/B/c.js", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/My%20App/Launcher/CSS%2Fa.css", false, nullptr, nullptr, false},
        UrlCase{"res:///opt/My%20App/Launcher/a%00.html", false, nullptr, nullptr, false},
        UrlCase{"file:///opt/My%20App/Launcher/index.html", false, nullptr, nullptr, false}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return "Case" + std::to_string(info.index); });

// The address the program builds from its module path, made navigable: the
// path escaped, a cut path recognised, anything else left alone.
TEST(ResUrl, NavigableUrlNamesTheWholeModulePath) {
  // The %41 in this path is literal text. Its percent sign has to become %25, giving %2541, or a
  // later unescaping would turn it into the letter A and the path would no longer match.
  const std::wstring odd = L"/opt/a#b?c%41 d\u00e9;&/Launcher";
  const std::string oddEscaped = "res:///opt/a%23b%3Fc%2541%20d%C3%A9%3B%26/Launcher";
  // 300 units, with a surrogate pair across the cut at 259.
  std::wstring longPath = L"/opt/" + std::wstring(253, L'x');
  // Five units and 253 x's fill indexes 0 to 257, so the pair lands on 258 and 259. The path is
  // then 260 units long, and 300 - 260 - 1 leaves the 39 y's that longEscaped counts on.
  longPath += {wchar_t(0xD83D), wchar_t(0xDE00)};
  longPath += L"/" + std::wstring(300 - longPath.size() - 1, L'y');
  ASSERT_EQ(longPath.size(), 300u);
  // Keeps indexes 0 to 258, so the text ends in a lone high surrogate. That unit has no UTF-8 form
  // of its own, so the expected URL can only be spelled from the whole path.
  const std::wstring cut = longPath.substr(0, 259);
  const std::string longEscaped =
      "res:///opt/" + std::string(253, 'x') + "%F0%9F%98%80/" + std::string(39, 'y');

  // The long rows list the whole path first and its cut form second. Both expect the same URL,
  // spelled from the first entry even when the address held the second.
  const struct {
    std::wstring url;
    std::vector<std::wstring> modulePaths;
    std::string expected;
  } cases[] = {
      {L"res://" + odd + L"/index.html", {odd}, oddEscaped + "/index.html"},
      {L"RES://" + odd + L"/CSS/a.css?x#y", {odd}, oddEscaped + "/CSS/a.css?x#y"},
      {L"res://" + cut + L"/index.html", {longPath, cut}, longEscaped + "/index.html"},
      {L"res://" + longPath + L"/index.html", {longPath, cut}, longEscaped + "/index.html"},
      // Not this module: a prefix never answered, another module, a longer
      // name, another scheme.
      {L"res:///opt/a#b/index.html", {odd}, "res:///opt/a#b/index.html"},
      {L"res:///opt/Other/index.html", {odd}, "res:///opt/Other/index.html"},
      {L"res://" + odd + L"2/index.html", {odd}, platform::WideToUtf8(L"res://" + odd + L"2/index.html")},
      {L"res://" + odd, {odd}, platform::WideToUtf8(L"res://" + odd)},
      {L"about:blank", {odd}, "about:blank"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::gtk::NavigableUrl(c.url, c.modulePaths), c.expected) << c.expected;
  }
  // What the protocol then makes of it: this module's page.
  const auto address =
      ParseResUrl(platform::gtk::NavigableUrl(L"res://" + odd + L"/index.html", {odd}),
                  platform::WideToUtf8(odd));
  // ParseResUrl has to undo the escaping and arrive back at the raw path with its #, ? and %41,
  // which is why it is given the unescaped module path.
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->name, L"index.html");
}

// The lookup ignores case and goes by the text after the last dot, so a.min.js is a script. A name
// with no dot gets the generic binary type.
TEST(ResUrl, MimeTypesByExtension) {
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"INDEX.HTML"), "text/html");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"a.min.js"), "text/javascript");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"A.CSS"), "text/css");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"x.eot"), "application/vnd.ms-fontobject");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"x.ttf"), "font/ttf");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"x.ICO"), "image/x-icon");
  EXPECT_STREQ(platform::gtk::MimeTypeForName(L"noextension"), "application/octet-stream");
}

// An EOT header (version 2.1) around `font`, with the given flags.
std::string MakeEot(const std::string& font, uint32_t flags, uint32_t version = 0x00020001) {
  std::string header(82, '\0');
  // Writes v low byte first: version 0x00020001 becomes the bytes 01 00 02 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put32(0, static_cast<uint32_t>(header.size() + font.size()));
  put32(4, static_cast<uint32_t>(font.size()));
  put32(8, version);
  put32(12, flags);
  // The EOT magic number 0x504C, again low byte first.
  header[34] = 0x4C;
  header[35] = 0x50;
  return header + font;
}

TEST(Eot, PlainFontFromUncompressedEot) {
  // The length 4 is needed: the literal begins with a NUL, and without a length the string would
  // be empty there. These bytes are the version tag that opens a TrueType font; the row with other
  // text in their place is refused.
  const std::string font = std::string("\0\1\0\0", 4) + "rest of the font";
  struct Case {
    std::string eot;
    bool ok;
  };
  const Case cases[] = {
      {MakeEot(font, 0), true},
      {MakeEot(font, 0, 0x00010000), true},
      {MakeEot(font, 0x4), false},         // MicroType Express compressed
      {MakeEot(font, 0x10000000), false},  // XOR-obfuscated
      {MakeEot(font, 0, 0x00030000), false},
      {MakeEot("not a font", 0), false},
      {MakeEot(font, 0).substr(0, 60), false},  // cut short
      {"short", false},
  };
  for (const Case& c : cases) {
    const auto sfnt = platform::gtk::SfntFromEot(c.eot);
    EXPECT_EQ(sfnt.has_value(), c.ok);
    if (sfnt && c.ok) {
      EXPECT_EQ(std::string(*sfnt), font);
    }
  }
}

}  // namespace
