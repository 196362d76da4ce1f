/*
 * Checks how texts get to disk and back: decoding by byte-order mark, line splitting, whole-file
 * saves, appends and the creation of empty files. The disk tests share a fixture with a temporary
 * folder of their own; they usually lay down raw bytes, call the function under test and compare
 * the raw bytes it left, so a mistake made alike in reading and writing can't cancel itself out.
 * Tables of cases drive the encoding and splitting rules. Failure tests also look at what remains
 * on disk after the exception.
 */
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include "support/filesizelimit.h"

using namespace marovia::text;

// Readable failure output for texts.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Two hex digits make one byte, so "d6d0" gives D6 D0. fromHex skips characters that are not hex
// digits, so a typing slip in a table shortens the data without an error.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// A failed ASSERT leaves this helper but not the test that called it. The file is closed on
// return, so the content is on disk before the code under test opens it.
void writeBytes(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // ASSERT needs a void function, so failure is reported by value. The marker differs from an
    // empty array, which keeps a file that can't be opened from passing as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Hidden entries and folders are listed too, so a leftover temporary shows up even if its name
    // starts with a dot.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty folder; the
    // destructor deletes it with its content.
    QTemporaryDir dir;
};

} // namespace

// --- Reading: the byte-order mark picks the encoding ---

struct ReadCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* hex;
    // Read up to the first null character, so a row can't expect one inside the text.
    const char16_t* text;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << c.name;
}

// The same two characters appear in four encodings: U+4E2D is 2d4e after the mark fffe, 4e2d after
// feff, e4b8ad after efbbbf, and d6d0 with no mark at all. The mark itself is never part of the
// decoded text, hence the empty result for OnlyAMark.
const ReadCase kReadCases[] = {
    { "Utf16LittleEndian", "fffe2d4e87650d000a0061000d000a00", u"中文\r\na\r\n" },
    { "Utf16BigEndian", "feff4e2d6587000d000a0061", u"中文\r\na" },
    { "Utf8", "efbbbfe4b8ade696870d0a61", u"中文\r\na" },
    { "CodePageWithoutMark", "d6d0cec40d0a61", u"中文\r\na" },
    { "OnlyAMark", "efbbbf", u"" },
    { "Empty", "", u"" },
    // Only the whole mark counts: a lone FF is a code page byte.
    { "LoneFfIsCodePage", "ff61", u"\uF8F5a" },
};

// TextFileTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReadText : public TextFileTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(ReadText, DecodesByMark)
{
    const QString file = path("list.txt");
    writeBytes(file, bytes(GetParam().hex));
    EXPECT_EQ(readText(file), QString::fromUtf16(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(ByteOrderMarks, ReadText, ::testing::ValuesIn(kReadCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TextFileTest, ReadLinesSplitsAfterDecoding)
{
    const QString file = path("website.txt");
    // In UTF-16 the line feed is two bytes; splitting must happen on characters.
    writeBytes(file, bytes("fffe61000d000a0062000a00"));
    // The file holds a, CR LF, b, LF. Cutting the bytes at 0a would leave its 00 half at the start
    // of the next line. The final break adds no third line.
    EXPECT_EQ(readLines(file), (QStringList { "a", "b" }));
}

TEST_F(TextFileTest, ReadingAMissingFileNamesItInChinese)
{
    const QString file = path("website.txt");
    try {
        readText(file);
        // Reached only if nothing was thrown. FAIL returns from the test and throws nothing by
        // default, so the handler below doesn't swallow it.
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("无法打开文件“%1”：系统找不到指定的文件").arg(QDir::toNativeSeparators(file)));
    }
}

TEST_F(TextFileTest, ReadingAFolderRaises)
{
    // The path exists but isn't a file, and that must not come back as an empty text.
    EXPECT_THROW(readText(dir.path()), FileError);
}

// --- Line splitting ---

struct SplitCase {
    const char* name;
    const char16_t* text;
    QStringList lines;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c)
{
    return out << c.name;
}

// A break ends a line; it doesn't separate two. So "a\r\n\r\n" is "a" and one empty line, "\r\n"
// is one empty line, and the empty text has no line at all. CR LF counts once, but in "a\n\rb" the
// LF ends "a" and the CR ends an empty line before "b".
const SplitCase kSplitCases[] = {
    { "CrLf", u"a\r\nb", { "a", "b" } },
    { "LoneCr", u"a\rb", { "a", "b" } },
    { "LoneLf", u"a\nb", { "a", "b" } },
    { "Mixed", u"a\r\nb\rc\nd", { "a", "b", "c", "d" } },
    { "LfCrIsTwoBreaks", u"a\n\rb", { "a", "", "b" } },
    { "FinalBreakAddsNothing", u"a\r\nb\r\n", { "a", "b" } },
    { "FinalLoneCr", u"a\r", { "a" } },
    { "EmptyLinesInside", u"a\r\n\r\n\nb", { "a", "", "", "b" } },
    { "EmptyLineAtStart", u"\r\na", { "", "a" } },
    { "TwoFinalBreaksKeepOneEmpty", u"a\r\n\r\n", { "a", "" } },
    { "EmptyText", u"", {} },
    { "OnlyALineBreak", u"\r\n", { "" } },
    { "NoBreak", u" ab ", { " ab " } },
};

// Splitting touches no disk, so this suite does without the temporary folder.
class SplitLines : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitLines, Splits)
{
    EXPECT_EQ(splitLines(QString::fromUtf16(GetParam().text)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, SplitLines, ::testing::ValuesIn(kSplitCases),
    [](const auto& row) { return std::string(row.param.name); });

// --- Saving ---

TEST_F(TextFileTest, SaveLinesEndsEveryLineWithCrLfInTheCodePage)
{
    const QString file = path("data.txt");
    saveLines(file, { QStringLiteral("中文"), QString(), QStringLiteral("ab") });
    // Read as d6d0cec4 0d0a, then 0d0a, then 6162 0d0a: the empty line in the middle is its break
    // alone.
    EXPECT_EQ(readBytes(file), bytes("d6d0cec40d0a0d0a61620d0a"));
}

TEST_F(TextFileTest, SaveLinesOfNothingIsAnEmptyFile)
{
    const QString file = path("data.txt");
    // With old content in place, a save that skipped the write for an empty list would be noticed.
    writeBytes(file, "old");
    saveLines(file, {});
    EXPECT_EQ(readBytes(file), QByteArray());
}

TEST_F(TextFileTest, SaveLinesReplacesAndLeavesNoTemporary)
{
    const QString file = path("website.txt");
    // Longer than the new content, so writing over it without truncating would leave a tail
    // behind.
    writeBytes(file, "a much longer old content\r\nthat must not survive\r\n");
    saveLines(file, { "ab.test" });
    EXPECT_EQ(readBytes(file), QByteArray("ab.test\r\n"));
    EXPECT_EQ(entries(), QStringList { "website.txt" });
}

// The start removes only what it can tell is a killed save's temporary.
TEST_F(TextFileTest, ASavesTemporaryHasANameOnlyTheProgramMakes)
{
    // The folder "data" is never created here: the name is formed from the path alone. It extends
    // the target's own path, which puts the temporary in the target's folder.
    for (const QString& file : { path("website.txt"), path("data/ab.test.txt") }) {
        const QString temporary = saveTemporaryPath(file);
        EXPECT_TRUE(temporary.startsWith(file + QStringLiteral(".marovia-tmp-"))) << temporary.toStdString();
        EXPECT_TRUE(isSaveTemporaryName(QFileInfo(temporary).fileName())) << temporary.toStdString();
        EXPECT_NE(saveTemporaryPath(file), temporary) << "a second save gets a name of its own";
    }
    // The last two names carry the program's prefix but not an ending it accepts, so the prefix
    // alone is not enough.
    for (const char* name : { "website.txt.backup", "ab.test.txt.2024v1", "website.txt.vrcBIl",
             "website.txt.marovia-tmp-ab-123", "website.txt.marovia-tmp-" })
        EXPECT_FALSE(isSaveTemporaryName(QString::fromUtf8(name))) << name;
}

// A file reached through a symbolic link is replaced where it lies; the link stays.
#ifdef Q_OS_UNIX
TEST_F(TextFileTest, SavingThroughALinkReplacesTheFileItNames)
{
    const QString real = path("real.txt");
    writeBytes(real, "old\r\n");
    ASSERT_TRUE(QFile::link(real, path("website.txt")));
    saveLines(path("website.txt"), { "ab.test" });
    // Replacing the link's own path would leave a regular file here and the old content in
    // real.txt.
    EXPECT_TRUE(QFileInfo(path("website.txt")).isSymLink());
    EXPECT_EQ(readBytes(real), QByteArray("ab.test\r\n"));
}

TEST_F(TextFileTest, ASaveKeepsTheFilesPermissions)
{
    const QString file = path("website.txt");
    writeBytes(file, "old");
    // Mode 0640 differs from the 0644 or 0600 that a new file commonly gets, so a match means the
    // mode was carried over.
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, permissions));
    saveText(file, QStringLiteral("ab.test"));
    // Qt also reports what the current user may do. Those flags depend on who runs the test, so
    // they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}
#endif

TEST_F(TextFileTest, SavedLinesReadBack)
{
    const QString file = path("website.txt");
    // The empty line and the padded one would expose a save or read that drops or trims lines.
    const QStringList lines { QStringLiteral("中文.test"), QString(), QStringLiteral(" ab.test ") };
    saveLines(file, lines);
    EXPECT_EQ(readLines(file), lines);
}

TEST_F(TextFileTest, SaveTextWritesTheTextAsItStands)
{
    const QString file = path("website.txt");
    saveText(file, QStringLiteral("中\na"));
    // Unlike saveLines, no break is added at the end, and the lone LF (0a) stays as it is.
    EXPECT_EQ(readBytes(file), bytes("d6d00a61"));
}

TEST_F(TextFileTest, SavingIntoAMissingFolderRaisesAndCreatesNothing)
{
    const QString file = path("missing/website.txt");
    try {
        saveLines(file, { "ab.test" });
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("无法创建文件“%1”：").arg(QDir::toNativeSeparators(file))))
            << error.message().toStdString();
    }
    // Would also list the folder "missing" if the save had created it on the way.
    EXPECT_TRUE(entries().isEmpty());
}

#ifdef Q_OS_UNIX
using marovia::testing::FileSizeLimit;

TEST_F(TextFileTest, AFailedSaveLeavesTheOldFileWhole)
{
    const QString file = path("website.txt");
    const QByteArray old = "ab.test\r\ncd.test\r\n";
    writeBytes(file, old);
    // A line takes 23 bytes in the code page: 16 for eight Chinese characters, 5 for ".test" and 2
    // for the break. That makes 460,000 bytes, far over the limit of 4096, so the save must fail
    // while writing and not while creating the file.
    const QStringList many(20'000, QStringLiteral("一个很长的站点名.test"));
    {
        FileSizeLimit limit(4096);
        try {
            saveLines(file, many);
            FAIL() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("无法写入文件“%1”：").arg(QDir::toNativeSeparators(file))))
                << error.message().toStdString();
        }
    }
    // The old content is 18 bytes long; a save that truncated the target first would have lost it
    // by now.
    EXPECT_EQ(readBytes(file), old);
    EXPECT_EQ(entries(), QStringList { "website.txt" });
}
#endif

// --- Appending and creating ---

TEST_F(TextFileTest, AppendLineAddsTheLineAndCrLf)
{
    const QString file = path("ab.test.txt");
    writeBytes(file, "first\r\n");
    appendLine(file, QStringLiteral("中,1/2"));
    appendLine(file, QString());
    EXPECT_EQ(readBytes(file), QByteArray("first\r\n") + bytes("d6d02c312f320d0a0d0a"));
}

// What the code page cannot hold is never written as "?": the file becomes UTF-8 with its
// mark, earlier lines kept, and later lines follow it in UTF-8.
TEST_F(TextFileTest, ALineTheCodePageCannotHoldTurnsTheFileIntoUtf8)
{
    const QString file = path("ab.test.txt");
    writeBytes(file, bytes("d6d02c310d0a"));
    // One character outside the code page converts the whole file: the first line's D6 D0 becomes
    // E4 B8 AD behind the new mark.
    appendLine(file, QStringLiteral("😀,2"));
    // This line would fit the code page, but the file now has its mark, and mixing in D6 D0 would
    // make it unreadable as UTF-8.
    appendLine(file, QStringLiteral("中,3"));
    EXPECT_EQ(readBytes(file),
        QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD,1\r\n\xF0\x9F\x98\x80,2\r\n\xE4\xB8\xAD,3\r\n"));
    EXPECT_EQ(readLines(file),
        QStringList({ QStringLiteral("中,1"), QStringLiteral("😀,2"), QStringLiteral("中,3") }));
}

TEST_F(TextFileTest, AppendLineKeepsAUtf16FilesEncoding)
{
    const QString file = path("ab.test.txt");
    // The length is given because the text holds null bytes, at which a plain conversion would
    // stop. It counts 2 for the mark and 2 for each of three characters. The literal is split
    // after FE because a hex escape would take the "a" as a further digit.
    writeBytes(file,
        QByteArray("\xFF\xFE"
                   "a\0\r\0\n\0",
            8));
    appendLine(file, QStringLiteral("中"));
    // Six bytes more than before, 8 + 6 = 14: the character, CR and LF, with no second mark.
    EXPECT_EQ(readBytes(file),
        QByteArray("\xFF\xFE"
                   "a\0\r\0\n\0"
                   "\x2D\x4E\r\0\n\0",
            14));
}

struct SaveEncodingCase {
    const char* name;
    const char* text; // UTF-8
    const char* saved;
};

std::ostream& operator<<(std::ostream& out, const SaveEncodingCase& c)
{
    return out << c.name;
}

// One character the code page lacks moves the whole text to UTF-8 with its mark; otherwise no mark
// is written. The soft hyphen C2 AD is such a character and must not be dropped just because it
// can't be seen.
const SaveEncodingCase kSaveEncodingCases[] = {
    { "CodePageTextStaysInTheCodePage", "\xE7\xAB\x99.example\r\n", "\xD5\xBE.example\r\n" },
    { "EmojiGoesToUtf8WithItsMark", "\xF0\x9F\x98\x80.ws\r\n", "\xEF\xBB\xBF\xF0\x9F\x98\x80.ws\r\n" },
    { "HangulGoesToUtf8WithItsMark", "\xED\x95\x9C\xEA\xB5\xAD.kr",
        "\xEF\xBB\xBF\xED\x95\x9C\xEA\xB5\xAD.kr" },
    { "AnInvisibleCharacterIsKept",
        "a\xC2\xAD"
        "b.com",
        "\xEF\xBB\xBF"
        "a\xC2\xAD"
        "b.com" },
    { "EmptyTextStaysEmpty", "", "" },
};

class SaveEncodingTest : public TextFileTest, public ::testing::WithParamInterface<SaveEncodingCase> { };

TEST_P(SaveEncodingTest, EveryCharacterComesBack)
{
    const QString file = path("website.txt");
    const QString text = QString::fromUtf8(GetParam().text);
    const SavedAs savedAs = saveText(file, text);
    EXPECT_EQ(readBytes(file), QByteArray(GetParam().saved));
    // The expected return value follows from the row's bytes: a leading mark means Utf8. The empty
    // text has none and counts as CodePage.
    EXPECT_EQ(
        savedAs, QByteArray(GetParam().saved).startsWith("\xEF\xBB\xBF") ? SavedAs::Utf8 : SavedAs::CodePage);
    EXPECT_EQ(readText(file), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, SaveEncodingTest, ::testing::ValuesIn(kSaveEncodingCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TextFileTest, AppendLineToAMissingFileRaisesAndCreatesNothing)
{
    const QString file = path("ab.test.txt");
    try {
        // Appending needs an existing file; making one is left to createEmptyFile.
        appendLine(file, "line");
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("无法打开文件“%1”：系统找不到指定的文件").arg(QDir::toNativeSeparators(file)));
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(TextFileTest, CreateEmptyFileMakesOrTruncates)
{
    const QString fresh = path("website.txt");
    createEmptyFile(fresh);
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(readBytes(fresh), QByteArray());

    const QString existing = path("old.txt");
    writeBytes(existing, "content");
    createEmptyFile(existing);
    EXPECT_EQ(readBytes(existing), QByteArray());
}

TEST_F(TextFileTest, CreateEmptyFileInAMissingFolderRaises)
{
    const QString file = path("data/ab.test.txt");
    try {
        createEmptyFile(file);
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        // The reason speaks of a missing path, where opening a missing file in an existing folder
        // speaks of a missing file.
        EXPECT_EQ(error.message(),
            QStringLiteral("无法创建文件“%1”：系统找不到指定的路径").arg(QDir::toNativeSeparators(file)));
    }
}
