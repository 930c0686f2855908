// Text files: the script routines of the library "General" and the
// buffered file record behind them, with Delphi's I/O error numbers.
#include "script_runner.h"

#include "libraries/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives the text "<missing>", so comparing with an empty QByteArray
// tells an empty file from an absent one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and it leaves just this helper: the calling test
// goes on. The QFile closes here, so the bytes are written out before a script opens the file.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A scripter with the library's own WriteLn, and a folder for files.
struct FileScript {
    ScriptRunner s{false};
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // The script with FILE replaced by the path of the file name, DIR by
    // the folder's path with a trailing "/" (both as string literals).
    QString withPath(QString text, const QString& name) const
    {
        // The search is case-sensitive, so "AssignFile" stays as it is; FILE or DIR in capitals
        // inside a script's own text would be replaced too.
        text.replace(QStringLiteral("FILE"), QStringLiteral("'") + path(name) + u'\'');
        return text.replace(QStringLiteral("DIR"), QStringLiteral("'") + dir.path() + QStringLiteral("/'"));
    }
    Variant eval(const QString& expression, const QString& name, const QString& declarations = QString())
    {
        return s.eval(withPath(expression, name), withPath(declarations, name));
    }
    ScriptRunner::Failure failure(const QString& body, const QString& name)
    {
        // F and S are declared here, so the test bodies hold statements alone. F starts without a
        // file object, which the "I/O error 102" cases rely on.
        return s.failure(withPath(QStringLiteral("var F: Variant; S: string;\nbegin\n") + body +
                                      QStringLiteral("\nend."),
                                  name));
    }
    void run(const QString& body, const QString& name)
    {
        const auto f = failure(body, name);
        EXPECT_EQ(f.message, "") << body.toStdString();
    }
};

} // namespace

TEST(TextFiles, TwoWriteLnCallsWriteTheirTextsWithCrLf)
{
    FileScript t;
    t.run("AssignFile(F, FILE);\nRewrite(F);\nWriteLn(F, 'a');\nWriteLn(F, 1);\nCloseFile(F);", "out.txt");
    EXPECT_EQ(readAll(t.path("out.txt")), QByteArray("a\r\n1\r\n"));
}

TEST(TextFiles, WriteAppendAndNonAsciiText)
{
    FileScript t;
    // Write adds no break, so "x", "2.5" and "ä€" share a line; the last two characters become
    // five UTF-8 bytes. Append reuses the assigned name and goes on behind the existing text.
    t.run("AssignFile(F, FILE);\nRewrite(F);\nWrite(F, 'x');\nWrite(F, 2.5);\nWriteLn(F, 'ä€');\nCloseFile(F);\n"
          "Append(F);\nWriteLn(F, True);\nCloseFile(F);",
          "out.txt");
    EXPECT_EQ(readAll(t.path("out.txt")), QByteArray("x2.5\xc3\xa4\xe2\x82\xac\r\nTrue\r\n"));
}

TEST(TextFiles, ReadLnReadsLinesOfEitherBreakAndALastLineWithoutOne)
{
    FileScript t;
    writeAll(t.path("in.txt"), QByteArray("one\r\ntwo\nthr\xc3\xa9\xe2\x82\xac"));
    // The "|" makes the line breaks visible. At the end EOF gives "True", and one more ReadLn
    // gives an empty text instead of an error, hence the closing "True||".
    const Variant lines = t.eval("Lines", "in.txt",
                                 "function Lines: string;\nvar F: Variant;\nbegin\n  AssignFile(F, FILE);\n"
                                 "  Reset(F);\n  Result := '';\n  while not EOF(F) do Result := Result + ReadLn(F) + '|';\n"
                                 "  Result := Result + VarToStr(EOF(F)) + '|' + ReadLn(F) + '|';\n  CloseFile(F);\nend;");
    EXPECT_EQ(lines.rawString(), QString::fromUtf8("one|two|thré€|True||"));
}

TEST(TextFiles, LongLinesCrossTheBuffer)
{
    FileScript t;
    // With a buffer of 128 bytes, a line fills two buffers and part of a third, where the second
    // line then starts.
    const QByteArray line(300, 'x');
    writeAll(t.path("in.txt"), line + "\r\n" + line);
    const Variant lengths = t.eval("Lengths", "in.txt",
                                   "function Lengths: string;\nvar F: Variant;\nbegin\n  AssignFile(F, FILE);\n"
                                   "  Reset(F);\n  Result := IntToStr(Length(ReadLn(F))) + ' ' + IntToStr(Length(ReadLn(F)));\n"
                                   "  CloseFile(F);\nend;");
    EXPECT_EQ(lengths.rawString(), "300 300");
}

TEST(TextFiles, PositionAndSizeCountBlocksOf128BytesThatPassedTheSystem)
{
    FileScript t;
    writeAll(t.path("in.txt"), QByteArray(300, 'x'));
    // 300 bytes hold 300 / 128 = 2 whole blocks. FilePos is 0 before the first read and 2 once
    // ReadLn has taken in the file. Writing the 300 bytes passes on 256 and keeps 44 in the
    // buffer, which gives 2 again; CloseFile writes those 44, so the size ends at 300.
    const Variant counts = t.eval("Counts", "in.txt",
                                  "function Counts: string;\nvar F, S: Variant;\nbegin\n  AssignFile(F, FILE);\n"
                                  "  Reset(F);\n  Result := IntToStr(FileSize(F)) + ' ' + IntToStr(FilePos(F));\n"
                                  "  S := ReadLn(F);\n  Result := Result + ' ' + IntToStr(FilePos(F));\n  CloseFile(F);\n"
                                  "  Rewrite(F);\n  Write(F, S);\n  Result := Result + ' ' + IntToStr(FilePos(F));\n"
                                  "  CloseFile(F);\nend;");
    EXPECT_EQ(counts.rawString(), "2 0 2 2");
    EXPECT_EQ(readAll(t.path("in.txt")).size(), 300);
}

TEST(TextFiles, ErrorsGiveDelphisNumbersAndTexts)
{
    FileScript t;
    writeAll(t.path("in.txt"), "x\r\n");
    ASSERT_TRUE(QDir(t.dir.path()).mkdir("folder"));
    // Numbers without a text of their own come out as "I/O error" and the number: 103 for a file
    // that is not open, 104 for reading one opened for writing, 105 for the reverse. A missing
    // file is "File not found", but a missing folder on the way to it is "Invalid filename".
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"AssignFile(F, DIR + 'none');\nReset(F);", "File not found"},
        {"AssignFile(F, DIR + 'none');\nAppend(F);", "File not found"},
        {"AssignFile(F, DIR + 'none/deeper');\nRewrite(F);", "Invalid filename"},
        {"AssignFile(F, DIR + 'folder');\nRewrite(F);", "File access denied"},
        {"AssignFile(F, DIR + 'folder');\nReset(F);", "File access denied"},
        {"AssignFile(F, DIR + 'in.txt');\nReset(F);\nCloseFile(F);\nCloseFile(F);", "I/O error 103"},
        {"AssignFile(F, DIR + 'in.txt');\nS := ReadLn(F);", "I/O error 103"},
        {"AssignFile(F, DIR + 'in.txt');\nS := FilePos(F);", "I/O error 103"},
        {"AssignFile(F, DIR + 'in.txt');\nS := EOF(F);", "I/O error 103"},
        {"AssignFile(F, DIR + 'out.txt');\nRewrite(F);\nS := ReadLn(F);", "I/O error 104"},
        {"AssignFile(F, DIR + 'in.txt');\nReset(F);\nWriteLn(F, 'x');", "I/O error 105"},
        // A variable that never received a file object: Delphi's "file not assigned".
        {"Reset(F);", "I/O error 102"},
    };
    for (const auto& c : cases) {
        const auto f = t.failure(QString::fromUtf8(c.body), QString());
        EXPECT_EQ(f.className, "EInOutError") << c.body;
        EXPECT_EQ(f.message, c.message) << c.body;
    }
}

TEST(TextFiles, FileArgumentsMustBeLiveFileObjects)
{
    FileScript t;
    const QString longName = QString(260, u'n');
    const auto tooLong = t.failure("AssignFile(F, DIR + '" + longName + "');", QString());
    EXPECT_EQ(tooLong.className, "EInOutError");
    EXPECT_EQ(tooLong.message, "Invalid filename");
    // F was not written: it still holds no file.
    EXPECT_EQ(t.failure("try\n  AssignFile(F, DIR + '" + longName + "');\nexcept\nend;\nReset(F);", QString()).message,
              "I/O error 102");
    EXPECT_EQ(t.failure("F := TObject.Create;\nReset(F);", QString()).message,
              "Object is not of expected class 'TFileClass'");
    EXPECT_EQ(t.failure("F := 12345;\nReset(F);", QString()).message, "Invalid object reference");
    // Free leaves the old reference in F; the routine has to notice that the object is gone before
    // using it.
    EXPECT_EQ(t.failure("AssignFile(F, DIR + 'a.txt');\nF.Free;\nRewrite(F);", QString()).message,
              "Invalid object reference");
}

TEST(TextFiles, AValueWithoutTextWritesNothing)
{
    FileScript t;
    // The finally part closes the file, and the error then goes on to the runner. An empty file,
    // not "<missing>", shows that no lone line break was written.
    const auto f = t.failure("AssignFile(F, FILE);\nRewrite(F);\ntry\n  WriteLn(F, Null);\nfinally\n  CloseFile(F);\nend;",
                             "out.txt");
    EXPECT_EQ(f.className, "EVariantTypeCastError");
    EXPECT_EQ(readAll(t.path("out.txt")), QByteArray());
}

TEST(TextFiles, FreeingAnOpenFileWritesOutItsBuffer)
{
    FileScript t;
    // The 6 bytes are far fewer than the buffer holds, so without CloseFile they reach the disk
    // just because Free writes them out.
    t.run("AssignFile(F, FILE);\nRewrite(F);\nWriteLn(F, 'kept');\nF.Free;", "out.txt");
    EXPECT_EQ(readAll(t.path("out.txt")), QByteArray("kept\r\n"));
}

TEST(TextFileRecord, ResultsAndErrorsAsDelphiNumbersThem)
{
    QTemporaryDir dir;
    TTextFileRec f;
    EXPECT_EQ(f.Assign(dir.filePath("none.txt")), 0);
    EXPECT_EQ(f.Reset(), io_error::FileNotFound);
    // A failed open leaves the file closed but keeps its name, so Rewrite below needs no new
    // Assign.
    EXPECT_EQ(f.Close(), io_error::FileNotOpen);
    EXPECT_EQ(f.Rewrite(), 0);
    // 200 bytes fill one buffer of 128 and leave 72 waiting until Close.
    EXPECT_EQ(f.Write(QByteArray(200, 'y')), 0);
    int32_t blocks = -1;
    EXPECT_EQ(f.FilePos(blocks), 0);
    EXPECT_EQ(blocks, 1);   // one full buffer passed to the system
    EXPECT_EQ(f.Close(), 0);
    // The name is refused but still stored, cut to MaxNameLength.
    EXPECT_EQ(f.Assign(QString(260, u'n')), io_error::InvalidFilename);
    EXPECT_EQ(f.Name().size(), TTextFileRec::MaxNameLength);

    // 103 stands for the numbers without a text of their own.
    const struct {
        int code;
        const char* text;
    } texts[] = {{2, "File not found"},  {3, "Invalid filename"},          {4, "Too many open files"},
                 {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
                 {106, "Invalid numeric input"}, {103, "I/O error 103"}};
    for (const auto& t : texts) {
        try {
            InOutCheck(t.code);
            ADD_FAILURE() << t.code;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.errorCode(), t.code);
            EXPECT_EQ(e.message(), t.text);
        }
    }
    EXPECT_NO_THROW(InOutCheck(0));
}
