// A form file that cannot be read: the error names the file and its line.
#include "form_test_support.h"

// Each case compiles a main script whose only used unit is tied to a broken form file, so the
// failure has to travel from the form's text through the unit to the caller. The message is
// checked at both places where it surfaces: the error that comes out of Compile and the text
// handed to OnCompileError. Both must open with the same words, with no prefix before the form
// file's name.
TEST(FormFileErrors, TheErrorNamesTheFormFileAndItsLine)
{
    const struct {
        const char* form;
        const char* error;
    } cases[] = {
        {"object F: TF\n  Caption = 'Bad\nend\n", "Form file \"bad.sfm\" line 2: unterminated string"},
        {"object F: TF\n  object B: TButton\n    Caption = 'B'\n    Colour = 5\n  end\nend\n",
         "Form file \"bad.sfm\" line 4: Error reading B.Colour: Property Colour does not exist"},
        {"object F: TF\n  Caption = 'F'\n  object G: TDBGrid\n  end\nend\n", "Form file \"bad.sfm\" line 3: Class TDBGrid not found"},
        {"object F: TF\n  object B: TButton\n    OnClick = 5\n  end\nend\n",
         "Form file \"bad.sfm\" line 3: Error reading B.OnClick: Property OnClick does not exist"},
        // The line of the number, not of what follows it.
        {"object F: TF\n  object B: TButton\n    Width = 7x5\n    Height = 20\n  end\nend\n",
         "Form file \"bad.sfm\" line 3: invalid number 7x5"},
        // A collection item's property: its own line, and the item.
        {"object F: TF\n  object V: TListView\n    Columns = <\n      item\n        Caption = 'A'\n      end\n"
         "      item\n        Caption = 'B'\n        Widht = 50\n      end>\n  end\nend\n",
         "Form file \"bad.sfm\" line 9: Error reading V.Columns[1].Widht: Property Widht does not exist"},
        {"object F: TF\n  object S: TStatusBar\n    Panels = <\n      item\n      end\n      item\n"
         "        Width = 99999\n      end>\n  end\nend\n",
         "Form file \"bad.sfm\" line 7: Error reading S.Panels[1].Width:"},
        // A word that does not fit: its own line, not the next word's.
        {"object F: TF\n  object S: TStatusBar\n    Panels = <\n      item\n      end\n      end\n"
         "      item\n      end>\n  end\nend\n",
         "Form file \"bad.sfm\" line 6: 'item' expected"},
        {"object F: TF\n  object S: TStatusBar\n    Panels = <\n      item\n        Width 50\n      end>\n"
         "  end\nend\n",
         "Form file \"bad.sfm\" line 5: '=' expected"},
        {"object F: TF\n  Caption = )\n  Width = 5\nend\n", "Form file \"bad.sfm\" line 2: property value expected"},
        {"\n\nthing F: TF\nend\n", "Form file \"bad.sfm\" line 3: 'object' expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        QTemporaryDir dir;
        TatScripter scripter;
        scripter.SetLoadFormEvents(true);
        QStringList errors;
        scripter.OnCompileError = [&](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        // The unit's own code is an empty block, which leaves the form file as the source of the
        // error.
        addFormUnit(scripter, dir, "bad.sfm", c.form, "BadUnit", "{$FORM TBad, bad.sfm}\nbegin\nend\n");
        scripter.SetSourceCode(StringsFromText(QStringLiteral("// main\nuses BadUnit;\nbegin\nend\n")));
        const QString error = errorOf([&] { scripter.Compile(); });
        EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        // A second report of the same failure would fail here. The assertion ends the whole test,
        // remaining cases included, because errors[0] needs an entry.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QLatin1String(c.error))) << errors[0].toStdString();
    }
}
