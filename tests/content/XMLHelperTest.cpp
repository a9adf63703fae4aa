/*
 * Tests the XML helpers: loading a named data file from a base folder, checking it against a
 * CRC-32 sum that is passed in or taken from an injected table, parsing text held by an XMLHelper,
 * and reading nodes and attributes. XmlFileTest points the base folder at the fixtures, and its
 * load captures stdout so that each test compares the exact report the loader printed. XmlTextTest
 * hands text to its holder and keeps the parse report in mPrinted. The nesting tests work from
 * cMaxXmlNesting: that many levels parse, and one more is a parse error.
 */
#include "content/XMLHelper.h"
#include "content/DataFileCrc.h"
#include "content/DataPath.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The "damaged" fixture is checked against this same sum, so only its changed content makes the
// check fail.
constexpr uint32_t cCheckedCrc = 0x91DC4C3F; // of xml/data/checked.xml

class XmlFileTest : public ::testing::Test {
protected:
    // Names resolve under this folder as data/<name>.xml, which is the path the reports print.
    void SetUp() override { setBaseFolder(TARNWICK_FIXTURES_DIR "/content/xml"); }
    // The base folder and the sum table are set through free functions, not held by the fixture,
    // so they are reset here to keep one test's settings out of the next.
    void TearDown() override {
        setBaseFolder({});
        setDataFileCrcTable({});
    }

    // Loads data/name.xml, returning what it printed.
    std::string load(const char* name, bool expected, uint32_t crc = 0, bool checkCrc = false) {
        // Only the loader's own printing falls between capture and read, so an empty result means
        // it reported nothing.
        testing::internal::CaptureStdout();
        // With the defaults the sum is 0 and checking is off, so the file is parsed without being
        // summed.
        EXPECT_EQ(loadXmlFile(name, mRoot, *mHolder, "xml", crc, checkCrc), expected) << name;
        return testing::internal::GetCapturedStdout();
    }

    // load and parse fill mRoot from this holder, and the tests read the nodes while the holder is
    // still alive.
    std::unique_ptr<XMLHelper> mHolder = std::make_unique<XMLHelper>();
    XmlNode* mRoot = nullptr;
};

// The holder parses the text given, as loadXmlFile parses a file's.
class XmlTextTest : public ::testing::Test {
protected:
    // setText comes first, so a test's parse always works on the text it was given.
    bool parse(const std::string& text) {
        mHolder->setText(text);
        testing::internal::CaptureStdout();
        const bool parsed = mHolder->parse(mRoot);
        mPrinted = testing::internal::GetCapturedStdout();
        return parsed;
    }

    std::unique_ptr<XMLHelper> mHolder = std::make_unique<XMLHelper>();
    XmlNode* mRoot = nullptr;
    std::string mPrinted;
};

// Every reader's expected output is stored as a double and cast to the reader's type. The int64
// extremes and 99999999999 used below still convert exactly.
struct ReadCase {
    const char* text;
    bool reads;
    double result; // exact for every value below
};

// For example, depth 2 gives "<a><a></a></a>". Each opening tag takes 3 bytes, so the opening tag
// at depth d starts at column 3*(d-1)+1. The column expected in the nesting reports comes from
// this.
std::string nested(int depth, const std::string& inner = "") {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

} // namespace

// This load has no sum check, so it shows plain loading and the accessors on the first element.
TEST_F(XmlFileTest, LoadsAFileAndItsFirstNode) {
    EXPECT_EQ(load("checked", true), "");
    ASSERT_NE(mRoot, nullptr);
    EXPECT_TRUE(xmlNameEquals(mRoot, "root"));
    std::string name;
    EXPECT_TRUE(xmlAttrString(mRoot, "name", name));
    EXPECT_EQ(name, "checked");
    const XmlNode* item = mRoot->first_node("item");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(xmlValueEquals(item, "first"));
    EXPECT_TRUE(xmlNameEquals(item->next_sibling(), "item"));
}

// mRoot is reset before the refused load, so the null checked afterwards was left by that load.
// The refusal prints nothing, and the same file loads once checking is off.
TEST_F(XmlFileTest, CrcCheckRefusesAChangedByte) {
    EXPECT_EQ(load("checked", true, cCheckedCrc, true), "");
    mRoot = nullptr;
    EXPECT_EQ(load("damaged", false, cCheckedCrc, true), "");
    EXPECT_EQ(mRoot, nullptr);
    EXPECT_EQ(load("damaged", true, cCheckedCrc, false), "");
    EXPECT_NE(mRoot, nullptr);
}

// The text is built past 3 << 20 = 3145728 bytes. The offsets changed are none, 10, (1 << 20) + 7
// = 1048583, and the byte just before the final ">". Each is flipped between 'e' and another
// letter, so it always changes.
TEST_F(XmlFileTest, CrcCheckCoversEveryByteOfALargeFile) {
    // A file of many read pieces; a byte changed anywhere in it is refused.
    std::string text = "<root>";
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "<item n=\"" + std::to_string(i) + "\">value " + std::to_string(i) + "</item>\n";
    text += "</root>";
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarnwick-xml-large-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    setBaseFolder(folder);
    const size_t changedAt[] = {std::string::npos, 10, (1u << 20) + 7, text.size() - 2};
    for (const size_t at : changedAt) {
        std::string bytes = text;
        if (at != std::string::npos)
            bytes[at] = bytes[at] == 'e' ? 'f' : 'e';
        // The temporary stream closes at the end of this statement, so the file is complete before
        // load reads it.
        std::ofstream(folder / "data" / "large.xml", std::ios::binary) << bytes;
        const bool intact = at == std::string::npos;
        // Changing the byte before the final ">" breaks the closing tag. The empty report still
        // expected there shows that the sum is refused before any parse error could be printed.
        EXPECT_EQ(load("large", intact, crc, true), "") << at;
    }
    std::filesystem::remove_all(folder);
}

// Both entries carry the sum of "checked", so "damaged" fails, and "unlisted" fails because it has
// no entry. After the table is cleared, expectedDataFileCrc returns false and leaves its output at
// 1.
TEST_F(XmlFileTest, CheckedLoaderUsesTheInjectedTable) {
    static constexpr DataFileCrc table[] = {{"checked", cCheckedCrc}, {"damaged", cCheckedCrc}};
    setDataFileCrcTable(table);
    EXPECT_TRUE(loadCheckedXmlFile("checked", mRoot, *mHolder));
    EXPECT_TRUE(xmlNameEquals(mRoot, "root"));
    mRoot = nullptr;
    EXPECT_FALSE(loadCheckedXmlFile("damaged", mRoot, *mHolder));
    // Present but not in the table: it cannot be verified.
    EXPECT_FALSE(loadCheckedXmlFile("unlisted", mRoot, *mHolder));
    EXPECT_EQ(mRoot, nullptr);

    setDataFileCrcTable({});
    uint32_t crc = 1;
    EXPECT_FALSE(expectedDataFileCrc("checked", crc));
    EXPECT_EQ(crc, 1u);
}

// The text nests one level past the limit. Unchecked, it fails at column 3*cMaxXmlNesting+1, the
// start of the last opening tag. With a matching sum and checking on, it loads, so a file whose
// sum matches skips the depth walk.
TEST_F(XmlFileTest, AFileMatchingItsSumIsNotWalkedAgain) {
    // Nested past the limit but well within what the parser can take: the
    // walk refuses it, while a file whose sum matches was walked by the build.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarnwick-xml-deep-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    const std::string text = nested(cMaxXmlNesting + 1);
    std::ofstream(folder / "data" / "deep.xml", std::ios::binary) << text;
    setBaseFolder(folder);
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    EXPECT_EQ(load("deep", false), "data/deep.xml:1:" + std::to_string(3 * cMaxXmlNesting + 1) +
                                       ": parse error: element nesting too deep near "
                                       "\"<a></a></a></a></a></a></a></a><\"\n");
    EXPECT_EQ(load("deep", true, crc, true), "");
    std::filesystem::remove_all(folder);
}

// The fixture's own address serves only as a non-null marker and is never dereferenced. The loads
// succeed and null it, so an empty or blank file gives no root.
TEST_F(XmlFileTest, EmptyOrBlankFileGivesNoRoot) {
    for (const char* name : {"empty", "blank"}) {
        mRoot = reinterpret_cast<XmlNode*>(this);
        EXPECT_EQ(load(name, true), "");
        EXPECT_EQ(mRoot, nullptr) << name;
    }
}

TEST_F(XmlFileTest, ParseErrorNamesTheFileLineAndColumnWithAShortExcerpt) {
    EXPECT_EQ(load("broken", false),
              "data/broken.xml:1:12: parse error: expected ' or \" near \"1/>\"\n");
    EXPECT_EQ(mRoot, nullptr);

    // A long document broken on its third line: one line of report, the
    // excerpt cut short and its control bytes shown as '?'.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarnwick-xml-long-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / "long.xml", std::ios::binary)
        << "<r>\n  <a/>\n  <b x=\x01>" << std::string(1 << 20, 'y') << "</b></r>";
    setBaseFolder(folder);
    EXPECT_EQ(load("long", false), "data/long.xml:3:8: parse error: expected ' or \" near \"?>" +
                                       std::string(30, 'y') + "\"\n");
    std::filesystem::remove_all(folder);
}

// Here the folder is named after gtest's random seed. folder.xml is created as a directory, so it
// exists but is not a file.
TEST_F(XmlFileTest, UnreadableFileLeavesTheRootUntouched) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("tarnwick-xml-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder / "data" / "folder.xml");
    setBaseFolder(folder);
    XmlNode* const marker = reinterpret_cast<XmlNode*>(this);
    const std::pair<const char*, const char*> cases[] = {
        {"missing", "data/missing.xml: no such data file\n"},
        {"folder", "data/folder.xml: not a data file\n"},
    };
    // Unlike an empty file, a missing or non-file path returns false and leaves the marker in
    // mRoot, and each case prints its own one-line reason.
    for (const auto& [name, printed] : cases) {
        mRoot = marker;
        EXPECT_EQ(load(name, false), printed) << name;
        EXPECT_EQ(mRoot, marker) << name;
    }
    std::filesystem::remove_all(folder);
}

// The column in the report is that of the first opening tag past the limit. The 200000-level text
// must also be refused.
TEST_F(XmlTextTest, NestingBeyondTheLimitIsAParseError) {
    EXPECT_TRUE(parse(nested(cMaxXmlNesting)));
    EXPECT_FALSE(parse(nested(cMaxXmlNesting + 1)));
    EXPECT_EQ(mPrinted, "XML text:1:" + std::to_string(3 * cMaxXmlNesting + 1) +
                            ": parse error: element nesting too deep\n");
    // Deep enough to overflow the stack of a recursive parser.
    EXPECT_FALSE(parse(nested(200000)));

    // Markup that looks like closing tags but is not must not hide the depth.
    const char* const tricks[] = {
        "<!-- </a></a></a> -->", "<![CDATA[</a></a></a>]]>",
        "<?pi </a></a></a> ?>",  "<b x=\"/></a></a>\" y='</a>'/>",
        "<c\"></c\">",           "text /> more",
    };
    // Wrapping in <r> adds one level, so nesting cMaxXmlNesting - 1 reaches the limit exactly and
    // cMaxXmlNesting passes it. A trick whose "</a>" text was counted as a closing tag would lower
    // the depth and let the deeper document through.
    for (const char* trick : tricks) {
        const auto document = [trick](int depth) {
            return "<r>" + std::string(trick) + nested(depth) + "</r>";
        };
        EXPECT_TRUE(parse(document(cMaxXmlNesting - 1))) << trick << mPrinted;
        EXPECT_FALSE(parse(document(cMaxXmlNesting))) << trick;
    }
    // The "</a>" text inside the DOCTYPE's internal subset must not hide depth either.
    EXPECT_FALSE(parse("<!DOCTYPE r [ <!ELEMENT a (</a></a>)> ]>" + nested(cMaxXmlNesting + 1)));
}

// Each pair is an opening tag's text and the closing tag's text. The closing name drops the
// attributes, and trailing white space differs between the two.
TEST_F(XmlTextTest, NestingIsCountedWhateverTheNamesBytes) {
    // Names long and short, with digits, marks and UTF-8 among the letters,
    // attribute names alike, and tags that end the text.
    const char* const tags[][2] = {
        {"b", "b"},
        {"long-element.name:with_0123456789-digits", "long-element.name:with_0123456789-digits"},
        {"\xC3\xA9l\xC3\xA9ment\xC3\xA9l\xC3\xA9ment\xC3\xA9l",
         "\xC3\xA9l\xC3\xA9ment\xC3\xA9l\xC3\xA9ment\xC3\xA9l"},
        {"c attribute-name.0123456789abcdef='x' other.attribute.name.long=\"y\"", "c"},
        {"d  \t", "d\n "},
    };
    for (const auto& tag : tags) {
        const char* const open = tag[0];
        const char* const close = tag[1];
        const auto document = [&](int depth) {
            std::string text;
            for (int i = 0; i < depth; ++i)
                text += "<" + std::string(open) + ">";
            for (int i = 0; i < depth; ++i)
                text += "</" + std::string(close) + ">";
            return text;
        };
        EXPECT_TRUE(parse(document(cMaxXmlNesting))) << open << mPrinted;
        EXPECT_FALSE(parse(document(cMaxXmlNesting + 1))) << open;
        // Only the report's prefix and message are compared, because the column moves with the
        // length of each tag.
        EXPECT_EQ(mPrinted.rfind("XML text:1:", 0), 0u) << open;
        EXPECT_NE(mPrinted.find(": parse error: element nesting too deep\n"), std::string::npos)
            << open;
    }
}

// The initial values 55, 55.0f and true are chosen so that a refused read is visible as an
// unchanged output.
TEST_F(XmlTextTest, ReadersAcceptAndRefuse) {
    ASSERT_TRUE(parse("<r v=\"\"/>"));
    XmlAttribute* value = xmlFindAttribute(mRoot, "v");
    ASSERT_NE(value, nullptr);
    // Each reader over its table; a refused text leaves the output as it was.
    const auto check = [value]<typename T>(std::initializer_list<ReadCase> cases,
                                           bool (*reader)(const XmlBase*, T&), T untouched) {
        for (const ReadCase& c : cases) {
            value->value(c.text);
            T out = untouched;
            EXPECT_EQ(reader(value, out), c.reads) << c.text;
            EXPECT_EQ(out, c.reads ? static_cast<T>(c.result) : untouched) << c.text;
        }
    };
    // The bool reader takes only true/false in any case or exactly "1"/"0". Trailing space and
    // "01" are refused.
    check({{"true", true, 1},
           {"TRUE", true, 1},
           {"tRuE", true, 1},
           {"1", true, 1},
           {"false", true, 0},
           {"FALSE", true, 0},
           {"0", true, 0},
           {"yes", false, 0},
           {"2", false, 0},
           {"", false, 0},
           {"true ", false, 0},
           {"01", false, 0}},
          xmlValueBool, true);
    // The int reader takes a leading number and ignores what follows, reads "" and "px" as 0, and
    // refuses values outside the int32 range.
    check({{"12", true, 12},
           {"12px", true, 12},
           {"", true, 0},
           {"px", true, 0},
           {" -7", true, -7},
           {"2147483647", true, 2147483647},
           {"-2147483648", true, -2147483648.0},
           {"2147483648", false, 0},
           {"99999999999", false, 0}},
          xmlValueInt, int32_t{55});
    check({{"255", true, 255},
           {"0", true, 0},
           {"", true, 0},
           {"256", false, 0},
           {"-1", false, 0},
           {"99999999999", false, 0}},
          xmlValueByte, uint8_t{55});
    // Refusing -2^63's positive counterpart shows the int64 reader's bound.
    check({{"99999999999", true, 99999999999.0},
           {"-9223372036854775808", true, -9223372036854775808.0},
           {"9223372036854775808", false, 0}},
          xmlValueInt64, int64_t{55});
    // 1e300 overflows a float, and 1e-400 underflows even a double, so both are refused. "2.5e"
    // keeps its leading 2.5.
    check({{"0.5", true, 0.5},
           {"2.5e", true, 2.5},
           {"", true, 0},
           {"1e300", false, 0},
           {"1e-400", false, 0},
           {"1e999", false, 0}},
          xmlValueFloat, 55.0f);
}

// Text after the first, and CDATA, add no nodes.
TEST_F(XmlTextTest, AnElementsValueIsItsFirstText) {
    ASSERT_TRUE(parse("<r>first<b>inner</b>after<![CDATA[data]]></r>"));
    EXPECT_TRUE(xmlValueEquals(mRoot, "first"));
    // The only child is the element: no data nodes are made.
    ASSERT_NE(mRoot->first_node(), nullptr);
    EXPECT_EQ(mRoot->first_node()->type(), rapidxml::node_element);
    EXPECT_TRUE(xmlValueEquals(mRoot->first_node(), "inner"));
    EXPECT_EQ(mRoot->first_node()->next_sibling(), nullptr);
}

// A holder keeps its text's room for the next text: a shorter one that
// follows a longer one ends where it ends, and a holder given no text parses
// as an empty file; a text taken whole gives way to the next.
TEST_F(XmlTextTest, AHolderReusedForAShorterTextReadsOnlyThatText) {
    EXPECT_TRUE(XMLHelper().parse(mRoot));
    EXPECT_EQ(mRoot, nullptr);
    ASSERT_TRUE(parse("<long name=\"first\"><child>value</child></long>"));
    ASSERT_TRUE(parse("<s/>"));
    EXPECT_TRUE(xmlNameEquals(mRoot, "s"));
    EXPECT_EQ(mRoot->next_sibling(), nullptr);
    EXPECT_FALSE(parse("<s>"));
    EXPECT_TRUE(parse(""));
    EXPECT_EQ(mRoot, nullptr);

    // A reply taken whole, then a shorter text in the kept room again.
    std::vector<char> reply{'<', 't', '/', '>'};
    // takeText leaves the caller's vector empty, and the holder parses the taken bytes.
    mHolder->takeText(reply);
    EXPECT_TRUE(reply.empty());
    ASSERT_TRUE(mHolder->parse(mRoot));
    EXPECT_TRUE(xmlNameEquals(mRoot, "t"));
    ASSERT_TRUE(parse("<u/>"));
    EXPECT_TRUE(xmlNameEquals(mRoot, "u"));
}

// Each name takes the first attribute whose name matches exactly: "a" gets the value "1", not "3",
// and "B" does not match "b". A name that is missing, such as "c", gives null.
TEST_F(XmlTextTest, AttributesFoundInOneWalk) {
    ASSERT_TRUE(parse("<r a=\"1\" b=\"2\" a=\"3\" B=\"4\"/>"));
    constexpr std::string_view names[] = {"a", "c", "b"};
    const XmlAttribute* found[3] = {};
    xmlFindAttributes(mRoot, names, found);
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(found[i], xmlFindAttribute(mRoot, names[i].data())) << names[i];
    ASSERT_NE(found[0], nullptr);
    EXPECT_TRUE(xmlValueEquals(found[0], "1"));

    // With a null node, all the result slots are set to null.
    xmlFindAttributes(nullptr, names, found);
    EXPECT_EQ(found[0], nullptr);
    EXPECT_EQ(found[2], nullptr);
}

// A null name takes the first attribute, "Name". Every other lookup, by attribute or by element
// name, is exact and case-sensitive with no prefix match.
TEST_F(XmlTextTest, AttributesByNameWithCase) {
    ASSERT_TRUE(
        parse("<r Name=\"first\" name=\"second\" n=\"7\" f=\"0.25\" b=\"true\" y=\"300\"/>"));
    std::string text;
    EXPECT_TRUE(xmlAttrString(mRoot, nullptr, text));
    EXPECT_EQ(text, "first");
    EXPECT_TRUE(xmlAttrString(mRoot, "name", text));
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(xmlAttrString(mRoot, "NAME", text));
    EXPECT_EQ(xmlFindAttribute(mRoot, "nam"), nullptr);
    EXPECT_FALSE(xmlNameEquals(mRoot, "R"));
    EXPECT_FALSE(xmlNameEquals(mRoot, "rr"));

    int32_t number = 0;
    float real = 0;
    bool flag = false;
    uint8_t byte = 9;
    EXPECT_TRUE(xmlAttrInt(mRoot, "n", number));
    EXPECT_TRUE(xmlAttrFloat(mRoot, "f", real));
    EXPECT_TRUE(xmlAttrBool(mRoot, "b", flag));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(real, 0.25f);
    EXPECT_TRUE(flag);
    // The value 300 does not fit a byte, so the read is refused and the output keeps 9, just as
    // the missing "n" lookup keeps 7.
    EXPECT_FALSE(xmlAttrByte(mRoot, "y", byte));
    EXPECT_FALSE(xmlAttrInt(mRoot, "missing", number));
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(number, 7);

    // A missing node reads as empty text.
    EXPECT_TRUE(xmlNameEquals(nullptr, ""));
    EXPECT_FALSE(xmlAttrString(nullptr, "name", text));
}
