// Reading the page's resources as text: every line end becomes CR LF, a
// byte-order mark is dropped, and the last line gets its CR LF too.
#include "ide/web/web_resources.h"
#include <QStringList>
#include <gtest/gtest.h>

// Checks the resource reader in three steps: the conversion alone on small byte strings, then each
// embedded resource, then a name that does not exist. The table compares whole results, while the
// embedded texts are judged by properties that hold whatever their content.
TEST(ResourceText, LineEndsBecomeCrLf)
{
    struct Case { const char* name; QByteArray in; QString out; };
    // A hex escape takes in every hex digit after it, so a row whose text goes on with a digit or
    // a to f needs its literal split there. Input with nothing left after the mark has no last
    // line and stays empty.
    const Case cases[] = {
        {"LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR", "a\rb\r", "a\r\nb\r\n"},
        {"mixed", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
        {"no final line break", "only", "only\r\n"},
        {"empty lines kept", "a\n\n\r\rb", "a\r\n\r\n\r\n\r\nb\r\n"},
        {"LF CR is two line ends", "a\n\rb", "a\r\n\r\nb\r\n"},
        {"BOM skipped", "\xEF\xBB\xBFx\ny", "x\r\ny\r\n"},
        {"BOM only", "\xEF\xBB\xBF", ""},
        {"empty", "", ""},
        {"single line break", "\n", "\r\n"},
        {"UTF-8 decoded", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC") + "\r\n"},
        {"BOM only at the start", "a\xEF\xBB\xBF", QString::fromUtf8("a\xEF\xBB\xBF") + "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextWithCrLfLines(c.in), c.out) << c.name;
}

TEST(ResourceText, EmbeddedResourcesLoadWithCrLf)
{
    QStringList names{QLatin1String(AuditPageStyleResource)};
    for (const char* n : AuditPageScriptResources)
        names << QLatin1String(n);
    // One style sheet and seven scripts; a script added to the list needs this number raised.
    ASSERT_EQ(names.size(), 8);
    for (const QString& name : names) {
        const QString text = LoadResourceText(name);
        EXPECT_GT(text.size(), 10000) << name.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String("\r\n"))) << name.toStdString();
        // Equal counts here and for CR below rule out lone breaks: "a\r\nb\n" has two LF but one
        // pair.
        EXPECT_EQ(text.count(u'\n'), text.count(QLatin1String("\r\n"))) << name.toStdString();
        EXPECT_EQ(text.count(u'\r'), text.count(QLatin1String("\r\n"))) << name.toStdString();
        EXPECT_FALSE(text.startsWith(QChar(0xFEFF))) << name.toStdString();
    }
    EXPECT_TRUE(LoadResourceText("COR_BOOTSTRAP_CSS").contains("Bootstrap  v5.2.3"));
    EXPECT_TRUE(LoadResourceText("COR_JQUERY_JS").contains("jQuery v3.6.3"));
    EXPECT_TRUE(LoadResourceText("COR_HTML_2_PDF_JS").contains("html2pdf.js v0.9.2"));
}

TEST(ResourceText, UnknownNameRaises)
{
    try {
        LoadResourceText("COR_NO_SUCH_JS");
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // and fails the test too.
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.message(), "Resource COR_NO_SUCH_JS not found");
    }
}
