// Differential tests: each program under pascal_programs/ runs through a
// scripter and writes what Free Pascal wrote for it (the .out file next to
// it, regenerated with tools/fpc_goldens.sh).
#include "pascal_fixture.h"

#include <QDir>
#include <QFile>

namespace {

QString programsDir() { return QStringLiteral(TEST_DATA_DIR "/pascal_programs"); }

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    // Sorted, so the order of the tests does not depend on the file system.
    const QStringList files = QDir(programsDir()).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    // sort.pas gives sort: the four characters of the extension go, and the test puts .pas and
    // .out back on.
    for (const QString& f : files)
        names.push_back(f.chopped(4).toStdString());
    return names;
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

class PascalProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(PascalProgram, WritesWhatFreePascalWrites)
{
    const QString base = programsDir() + u'/' + QString::fromStdString(GetParam());
    const QString source = readText(base + QStringLiteral(".pas"));
    const QString expected = readText(base + QStringLiteral(".out"));
    // readText gives an empty string for a file it cannot open, so a missing .out stops the test
    // here instead of matching a program that writes nothing.
    ASSERT_FALSE(source.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    PascalHost h;
    h.capRecords();
    QString got;
    try {
        got = h.run(source);
    } catch (const Exception& e) {
        FAIL() << e.message().toStdString();
    }
    EXPECT_EQ(got.toStdString(), expected.toStdString());
}

// The base name becomes the test's name, so it may hold only letters, digits and underscores, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Programs, PascalProgram, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
