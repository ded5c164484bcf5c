// What the store keeps: texts of every kind, names and their order, keys, other value types.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dravik::registry::test {
namespace {

using Names = std::vector<std::string>;

struct Text {
    const char *what;
    std::string text;
};

// An entry's index is its identity: the round-trip test stores the text under "Value" plus the
// index, then uses the text itself as a name whose data is the index. So the non-empty texts must
// stay distinct even after case folding; two that fold alike would share one value and the list of
// names would come out short.
std::vector<Text> awkwardTexts() {
    std::string mixed;
    // size() counts bytes: one round adds 14 (seven ASCII characters, two bytes for Ж, four for
    // the emoji, one blank), so the loop stops after 72 rounds at 1008 bytes, never inside a
    // multi-byte character.
    while (mixed.size() < 1000)
        mixed += "a\"\\\n\r\t&Ж😀 ";
    // The control-byte and NUL entries pass their length: built from the bare literal, "a\0b"
    // would end at the NUL and become just "a".
    return {
        {"plain", "Work disk"},
        {"quotes", "say \"hello\" \"\""},
        {"backslashes", "\\\\server\\share\\"},
        {"trailing backslash", "C:\\"},
        {"backslash before quote", "\\\"\\"},
        {"escape-like text", "\\n is not a newline, nor \\0"},
        {"line feed", "one\ntwo\n"},
        {"carriage return", "one\rtwo\r\n"},
        {"tabs", "\tcol1\tcol2\t"},
        {"ampersand and markup", "Tom & Jerry <b>&amp;</b>"},
        {"Cyrillic", "Системный диск"},
        {"emoji", "😀🎉 files"},
        {"control bytes", std::string("\x01\x1b\x7f", 3)},
        {"NUL byte", std::string("a\0b", 3)},
        {"looks like a section", "[HKEY_LOCAL_MACHINE\\Other]"},
        {"looks like a comment", ";not a comment"},
        {"looks like a value", "\"x\"=\"y\""},
        {"surrounding blanks", "  padded  "},
        {"invalid UTF-8", "\xff\xfe\xc3"},
        {"1000 characters", std::string(1000, 'x')},
        {"1000 mixed characters", mixed},
        {"empty", ""},
    };
}

class RegistryValues : public StoreFixture {};

// Writes through one Registry, lets it go out of scope and reads through another, so the texts
// have to survive the trip through the file. Names get a subkey of their own, which keeps the
// ValueN entries out of the final list of names.
TEST_F(RegistryValues, EveryTextRoundTripsAsValueAndAsName) {
    const auto texts = awkwardTexts();
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        for (std::size_t i = 0; i < texts.size(); ++i)
            reg.writeString("Value" + std::to_string(i), texts[i].text);
        reg.closeKey();
        ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\Names", true));
        // The empty text is left out as a name, since an empty name means the key's default value,
        // the one written as @.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (!texts[i].text.empty())
                reg.writeString(texts[i].text, std::to_string(i));
        reg.closeKey();
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].what);
        EXPECT_EQ(reg.readString("Value" + std::to_string(i)), texts[i].text);
        EXPECT_EQ(reg.valueKind("Value" + std::to_string(i)), ValueKind::String);
    }
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\Names", false));
    // Gathered in write order, so the comparison after the loop checks the order of the names as
    // well as their spelling.
    Names expected;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text.empty())
            continue;
        SCOPED_TRACE(texts[i].what);
        EXPECT_EQ(reg.readString(texts[i].text), std::to_string(i));
        expected.push_back(texts[i].text);
    }
    EXPECT_EQ(reg.valueNames(), expected);
    EXPECT_TRUE(reg.takeProblems().empty());
}

// Compares the whole file byte for byte, so a change to the header, blank lines, order or escaping
// shows up here. Values come out in the order written, not sorted, and Cyrillic is stored as plain
// UTF-8 with no escape.
TEST_F(RegistryValues, FileUsesTheExportFormatAndItsEscapes) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString("Color1", "16711935");
        // The text is C:\Users\"me"; in the file each backslash and quote gets a backslash in
        // front, giving C:\\Users\\\"me\". The C++ literal below escapes that once more.
        reg.writeString("Path", "C:\\Users\\\"me\"");
        reg.writeString("Lines", "a\r\nb");
        // An empty name addresses the default value: the file shows it as an unquoted @, in its
        // turn after Lines rather than at the top.
        reg.writeString("", "default");
        reg.closeKey();
        ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\C", true));
        reg.writeString("Label", "Система");
        reg.closeKey();
    }
    EXPECT_EQ(readBytes(store_), "Windows Registry Editor Version 5.00\n"
                                 "\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n"
                                 "\"Color1\"=\"16711935\"\n"
                                 "\"Path\"=\"C:\\\\Users\\\\\\\"me\\\"\"\n"
                                 "\"Lines\"=\"a\\r\\nb\"\n"
                                 "@=\"default\"\n"
                                 "\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n"
                                 "\"Label\"=\"Система\"\n"
                                 "\n");
}

TEST_F(RegistryValues, ReadsAFileWrittenByHandOrByWindows) {
    // A UTF-8 BOM, CRLF line ends, blanks around "=" and an escape we do not know.
    writeBytes(store_, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\r\n"
                       "\"Label\" = \"Data\"\r\n"
                       "\"Link1\"=\"D:\\\\Photos\\q\"\r\n");
    Registry reg;
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\D", false));
    EXPECT_EQ(reg.readString("Label"), "Data");
    // The doubled backslash becomes one, while the unknown \q stays as both characters; neither
    // that nor the blanks count as a problem.
    EXPECT_EQ(reg.readString("Link1"), "D:\\Photos\\q");
    EXPECT_TRUE(reg.takeProblems().empty());
}

// The first session leaves Link2, Link1, MyLinks; deleting Link1 and writing it again gives Link2,
// MyLinks, Link1; Метка then goes last, and МЕТКА only changes its text.
TEST_F(RegistryValues, NamesKeepTheirFirstPlaceAndSpelling) {
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString("Link2", "b");
        reg.writeString("Link1", "a");
        reg.writeString("MyLinks", "c");
        reg.writeString("LINK2", "b2"); // the same value: keeps place and spelling
        reg.closeKey();
        ASSERT_TRUE(reg.openKey(kMainKey, false));
        EXPECT_TRUE(reg.deleteValue("link1"));
        // The line above removed the value whatever its case, so a second delete finds nothing and
        // returns false.
        EXPECT_FALSE(reg.deleteValue("Link1"));
        reg.writeString("Link1", "a2"); // deleted, then written again: goes last
        reg.writeString("Метка", "x");
        reg.writeString("МЕТКА", "y"); // Cyrillic folds too
        reg.closeKey();
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.valueNames(), (Names{"Link2", "MyLinks", "Link1", "Метка"}));
    EXPECT_EQ(reg.readString("link2"), "b2");
    EXPECT_EQ(reg.readString("LINK1"), "a2");
    EXPECT_EQ(reg.readString("метка"), "y");
    // A missing value reads as an empty string, the same as a stored empty one; valueKind is what
    // tells them apart.
    EXPECT_EQ(reg.valueKind("Link3"), ValueKind::Missing);
    EXPECT_EQ(reg.readString("Link3"), "");
}

TEST_F(RegistryValues, KeyPathsFoldCaseAndSeparatorRuns) {
    {
        Registry reg;
        reg.createKey(kMainKey);
    }
    const std::vector<std::string> spellings = {
        "Software\\\\Olmesta Corporation\\\\Dravik",
        "\\Software\\Olmesta Corporation\\Dravik\\",
        "\\\\\\SOFTWARE\\olmesta corporation\\\\\\dravik\\\\",
    };
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        SCOPED_TRACE(spellings[i]);
        Registry reg;
        EXPECT_TRUE(reg.keyExists(spellings[i]));
        // The first round creates the subkey as c; later rounds must find that same one and
        // overwrite Label, which is why 2, the last index, is read back below through an
        // upper-case C.
        ASSERT_TRUE(reg.openKey(spellings[i] + "\\\\c", true));
        reg.writeString("Label", std::to_string(i));
        reg.closeKey();
    }
    Registry reg;
    EXPECT_TRUE(reg.keyExists("Software"));
    EXPECT_TRUE(reg.keyExists("software\\OLMESTA CORPORATION"));
    EXPECT_TRUE(reg.keyExists(""));
    EXPECT_FALSE(reg.keyExists("Softwar"));
    EXPECT_FALSE(reg.keyExists("Software\\Olmesta Corporation\\Dravik\\D"));
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\C", false));
    EXPECT_EQ(reg.readString("Label"), "2");
    // One key, spelled as first created: the parents as they were, the new part as given.
    const std::string text = readBytes(store_);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\c]\n"),
              std::string::npos)
        << text;
    // A separator run kept in a header would show as a double backslash; the stored digits need no
    // escapes that could put one there.
    EXPECT_EQ(text.find("\\\\"), std::string::npos) << text;
    EXPECT_EQ(text.find("SOFTWARE"), std::string::npos) << text;
}

TEST_F(RegistryValues, TheTwoRootsAreSeparateKeysInOneFile) {
    {
        Registry reg(store_, RootKey::CurrentUser);
        ASSERT_TRUE(reg.openKey("Network\\Z", true));
        reg.writeString("RemotePath", "\\\\nas\\media");
        reg.setRootKey(RootKey::LocalMachine); // commits and closes
        EXPECT_FALSE(reg.hasOpenKey());
        // The same path under the other root must not be found: the key was just written under
        // HKEY_CURRENT_USER.
        EXPECT_FALSE(reg.keyExists("Network\\Z"));
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString("Trans", "1");
    }
    Registry reg(store_, RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKey("network\\z", false));
    EXPECT_EQ(reg.readString("RemotePath"), "\\\\nas\\media");
    EXPECT_FALSE(reg.keyExists(kMainKey));
    const std::string text = readBytes(store_);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Network\\Z]"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]"),
              std::string::npos);
}

TEST_F(RegistryValues, OtherTypesAreKeptOnRewriteAndAreNotStrings) {
    // The line splits are part of the check: a rewrite that joined or re-wrapped the hex lines
    // would no longer match this text.
    const std::string others = "\"Flags\"=dword:0000002a\n"
                               "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
                               "  12,13,14\n"
                               "\"Expand\"=hex(2):25,00,55,00,53,00,45,00,52,00,25,00,00,00\n"
                               "\"Multi\"=hex(7):61,00,00,00,\\\n"
                               "  62,00,00,00,00,00\n";
    const std::string comment = "; letters pinned by hand\n";
    writeBytes(store_, "Windows Registry Editor Version 5.00\n\n" + comment +
                           "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n" +
                           "\"Label\"=\"x\"\n" + others + "\n");
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, false));
        EXPECT_EQ(reg.valueNames(), (Names{"Label", "Flags", "Blob", "Expand", "Multi"}));
        for (const char *name : {"Flags", "Blob", "Expand", "Multi"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(reg.valueKind(name), ValueKind::Other);
            EXPECT_EQ(reg.readString(name), "");
        }
        reg.writeString("Label", "y");
        reg.writeString("Added", "z");
        reg.closeKey();
    }
    const std::string text = readBytes(store_);
    // Searching for the four values as one block also proves that they kept their order and that
    // nothing was put between them.
    EXPECT_NE(text.find(others), std::string::npos) << text;
    EXPECT_NE(text.find(comment + "[HKEY_LOCAL_MACHINE"), std::string::npos) << text;
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.readString("Label"), "y");
    reg.writeString("Flags", "42"); // a string write replaces the other type in its place
    reg.closeKey();
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    // 42 equals the old dword 0000002a, so the kind, not the number, shows that the type changed.
    EXPECT_EQ(reg.valueKind("Flags"), ValueKind::String);
    EXPECT_EQ(reg.valueNames(), (Names{"Label", "Flags", "Blob", "Expand", "Multi", "Added"}));
}

TEST_F(RegistryValues, UsesTheStoreNamedByTheEnvironment) {
    struct Case {
        const char *registry;
        const char *config;
        const char *home;
        std::string expected;
    };
    // Order of choice: DRAVIK_REGISTRY as the full file path, then dravik/registry.reg under
    // XDG_CONFIG_HOME, then the same under .config in HOME. An empty DRAVIK_REGISTRY counts as
    // unset, and a relative XDG_CONFIG_HOME is passed over.
    const std::vector<Case> cases = {
        {"/x/my.reg", "/cfg", "/home/u", "/x/my.reg"},
        {nullptr, "/cfg", "/home/u", "/cfg/dravik/registry.reg"},
        {"", "/cfg", "/home/u", "/cfg/dravik/registry.reg"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/dravik/registry.reg"},
        {nullptr, "relative", "/home/u", "/home/u/.config/dravik/registry.reg"},
    };
    const auto put = [](const char *name, const char *value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    const auto saved = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    };
    const std::string savedHome = saved("HOME");
    const std::string savedConfig = saved("XDG_CONFIG_HOME");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        put("DRAVIK_REGISTRY", c.registry);
        put("XDG_CONFIG_HOME", c.config);
        put("HOME", c.home);
        EXPECT_EQ(defaultStorePath(), c.expected);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    // saved returns an empty string for an unset variable, so empty is restored as unset.
    put("XDG_CONFIG_HOME", savedConfig.empty() ? nullptr : savedConfig.c_str());
    ::setenv("DRAVIK_REGISTRY", store_.c_str(), 1);
    // The first write creates the folders.
    const std::string nested = dir_ + "/a/b/dravik/registry.reg";
    Registry reg(nested);
    reg.createKey(kMainKey);
    EXPECT_TRUE(Registry(nested).keyExists(kMainKey));
}

} // namespace
} // namespace dravik::registry::test
