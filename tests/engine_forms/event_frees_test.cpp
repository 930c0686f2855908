// What a handler frees while the statement that raised its event is still
// at work: a view sorting or deleting its items, a setter, a change of the
// focus, a change of a view's selection or of a node's expansion. The
// handler frees the control, its parent or its form, or deletes the
// view's items; the statement ends (normally, or with a clear error), the
// process goes on and the form (when it is left) works on.
#include "form_test_support.h"

#include <QLabel>
#include <QPointer>

namespace {

const char* const kEventsForm = R"(object EvForm: TEvForm
  Width = 500
  Height = 400
  object Log: TLabel
    Top = 380
    Caption = ''
  end
end
)";

// Each handler notes in Log that it ran to its end (those that free the
// form cannot).
const char* const kEventsScript = R"({$FORM TEvForm, form.sfm}
var Made, Victim, Target;
procedure Note;
begin
  Log.Caption := Log.Caption + 'ran;';
end;
procedure FreeSender(Sender);
begin
  Sender.Free;
  Note;
end;
procedure FreeParent(Sender);
begin
  Sender.Parent.Free;
  Note;
end;
procedure FreeForm(Sender);
begin
  Self.Free;
end;
procedure ClearItems(Sender);
begin
  Sender.Items.Clear;
  Note;
end;
procedure DeleteFirst(Sender);
begin
  Sender.Items[0].Delete;
  Note;
end;
procedure CompareFree(Sender, Item1, Item2, Data; var Compare);
begin
  Sender.Free;
  Compare := 1;
  Note;
end;
procedure CompareFreeParent(Sender, Item1, Item2, Data; var Compare);
begin
  Sender.Parent.Free;
  Compare := -1;
  Note;
end;
procedure CompareFreeForm(Sender, Item1, Item2, Data; var Compare);
begin
  Self.Free;
end;
procedure OneRow(Sender, ACol, ARow; var Allow);
begin
  Sender.RowCount := 1;
  Note;
end;
procedure MeasureAdds(Sender, Index; var Height);
begin
  Sender.Items.Add('more');
  Note;
end;
procedure DrawDeletes(Sender, Item, State; var DefaultDraw);
begin
  Sender.Items[0].Delete;
  Note;
end;
procedure DrawClears(Sender, Index, Rect, State);
begin
  Sender.Items.Clear;
  Note;
end;
procedure DeleteItem(Sender, Item, Selected);
begin
  Item.Delete;
  Note;
end;
procedure DeleteNode(Sender, Node);
begin
  Node.Delete;
  Note;
end;
procedure NodeText(Sender, Node);
begin
  if Node <> nil then
    Node.Text := Node.Text + '!';
  Note;
end;
// Paints: makes another form once and places a control on it.
procedure PlaceElsewhere(Sender);
var l;
begin
  if Sender.Tag = 0 then begin
    Sender.Tag := 1;
    Made := TEvForm.Create(nil);
    l := TLabel.Create(Made);
    l.Parent := Made;
    l.BringToFront;
    Note;
  end;
end;
procedure FreeOwner(Sender);
begin
  Sender.Owner.Free;
end;
procedure Unplace(Sender);
begin
  Sender.Parent := nil;
  Note;
end;
procedure Restyle(Sender, Index; var Height);
begin
  Sender.Style := lbStandard;
  Note;
end;
procedure ClearPanels(Sender, Panel, Rect);
begin
  Sender.Panels.Clear;
  Note;
end;
// What is freed, and what a handler of its going frees.
procedure FreeVictim(Sender);
begin
  Victim.Free;
  Note;
end;
procedure FreeTarget(Sender);
var o;
begin
  Target.Free;
  o := Self.Owner;
  if o = nil then
    o := Self;
  o.Log.Caption := o.Log.Caption + 'target;';
end;
procedure DenyDelete(Sender, Node; var Allow);
begin
  Allow := False;
  Node.Delete;
  Note;
end;
procedure Deny(Sender, Node; var Allow);
begin
  Sender.Items.Clear;
  Allow := False;
  Note;
end;
begin
end
)";

struct EventFrees : ScriptedForm {
    QStringList errors;

    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TEvForm", kEventsForm, kEventsScript);
    }
    void reopen()
    {
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses FormUnit;\nvar f;\nbegin\n  f := TEvForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        ASSERT_NE(form, nullptr);
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
    }
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A view on a panel p (b) with items: a list view's five (c the first), a
// tree's two roots, the first with children and grandchildren (c).
const char* const kListView =
    "b := TPanel.Create(f); b.Parent := f; a := TListView.Create(f); a.Parent := b; a.ViewStyle := vsReport; "
    "a.Columns.Add; a.MultiSelect := True; a.Items.Add.Caption := 'd'; a.Items.Add.Caption := 'b'; "
    "a.Items.Add.Caption := 'e'; a.Items.Add.Caption := 'a'; a.Items.Add.Caption := 'c'; c := a.Items[0]";
const char* const kTreeView =
    "b := TPanel.Create(f); b.Parent := f; a := TTreeView.Create(f); a.Parent := b; "
    "c := a.Items.Add(nil, 'z'); a.Items.AddChild(a.Items.AddChild(c, 'y'), 'x'); a.Items.AddChild(c, 'w'); "
    "a.Items.AddChild(a.Items.Add(nil, 'v'), 'u')";

struct Case {
    const char* make;      // makes a (the control), b (its parent), c
    const char* before;    // then, before the handler is bound
    const char* event;
    const char* handler;
    const char* trigger;
    bool formGoes = false;   // the handler frees the form
};

} // namespace

// The handler frees what the statement works on, or deletes the items it
// walks: the statement ends without an error, the handler ran to its end,
// and what is left works.
TEST_F(EventFrees, AStatementWhoseEventFreesWhatItHoldsEndsCleanly)
{
    const Case cases[] = {
        // A view sorting its items, freed by its own OnCompare (itself, its
        // parent, its form).
        {kListView, "", "OnCompare", "CompareFree", "a.AlphaSort"},
        {kListView, "", "OnCompare", "CompareFreeParent", "a.CustomSort(nil, 0)"},
        {kListView, "", "OnCompare", "CompareFreeForm", "a.AlphaSort", true},
        {kTreeView, "", "OnCompare", "CompareFree", "a.AlphaSort"},
        {kTreeView, "", "OnCompare", "CompareFreeParent", "a.CustomSort(nil, 0, True)"},
        {kTreeView, "", "OnCompare", "CompareFreeForm", "c.AlphaSort(True)", true},
        // A view deleting its items, freed by OnDeletion.
        {kListView, "", "OnDeletion", "FreeSender", "a.Items.Clear"},
        {kListView, "", "OnDeletion", "FreeParent", "c.Delete"},
        {kListView, "", "OnDeletion", "FreeForm", "a.Items.Clear", true},
        {kTreeView, "", "OnDeletion", "FreeSender", "a.Items.Clear"},
        {kTreeView, "", "OnDeletion", "FreeParent", "c.Delete"},
        {kTreeView, "", "OnDeletion", "FreeForm", "c.DeleteChildren", true},
        // A setter whose event frees the control or its form: an edit's
        // text follows its name.
        {"a := TEdit.Create(f); a.Parent := f; a.Name := 'Ed'", "", "OnChange", "FreeSender", "a.Name := 'Zz'"},
        {"a := TEdit.Create(f); a.Parent := f; a.Name := 'Ed'", "", "OnChange", "FreeForm", "a.Name := 'Zz'", true},
        {"b := TPanel.Create(f); b.Parent := f; a := TEdit.Create(f); a.Parent := b; a.Name := 'Ed'", "",
         "OnChange", "FreeParent", "a.Name := 'Zz'"},
        // The focus moves: the control that had it, or the one that takes
        // it, frees itself or the form.
        {"c := TEdit.Create(f); c.Parent := f; a := TEdit.Create(f); a.Parent := f; a.Top := 40; a.SetFocus", "",
         "OnExit", "FreeForm", "c.SetFocus", true},
        {"c := TEdit.Create(f); c.Parent := f; a := TEdit.Create(f); a.Parent := f; a.Top := 40; a.SetFocus", "",
         "OnExit", "FreeSender", "c.SetFocus"},
        {"a := TEdit.Create(f); a.Parent := f", "", "OnEnter", "FreeForm", "a.SetFocus", true},
        {"a := TEdit.Create(f); a.Parent := f", "", "OnEnter", "FreeSender", "a.SetFocus"},
        // The control with the focus is hidden or disabled: the focus moves
        // on to the next control of the form.
        {"c := TEdit.Create(f); c.Parent := f; a := TEdit.Create(f); a.Parent := f; a.Top := 40; a.SetFocus", "",
         "OnExit", "FreeForm", "a.Visible := False", true},
        {"c := TEdit.Create(f); c.Parent := f; a := TEdit.Create(f); a.Parent := f; a.Top := 40; a.SetFocus", "",
         "OnExit", "FreeForm", "a.Enabled := False", true},
        {"a := TEdit.Create(f); a.Parent := f", "", "OnEnter", "FreeForm", "f.ActiveControl := a", true},
        // A view's items deleted by the events of a change of its selection
        // or of a node's expansion.
        {kTreeView, "", "OnChange", "ClearItems", "a.Selected := c"},
        {kTreeView, "", "OnChange", "ClearItems", "c.Selected := True"},
        {kTreeView, "", "OnChange", "DeleteFirst", "c.Selected := True"},
        {kTreeView, "", "OnChange", "ClearItems", "c.Focused := True"},
        {kTreeView, "", "OnChange", "ClearItems", "a.Items[4].Selected := True"},
        {kTreeView, "a.Selected := c", "OnChange", "DeleteFirst", "c.Delete"},
        {kTreeView, "", "OnChanging", "Deny", "a.Selected := c"},
        {kTreeView, "a.Selected := a.Items[4]", "OnChanging", "Deny", "a.Selected := c"},
        {kTreeView, "", "OnExpanding", "ClearItems", "c.Expand(False)"},
        {kTreeView, "", "OnExpanding", "ClearItems", "c.Expand(True)"},
        {kTreeView, "", "OnExpanding", "DeleteFirst", "a.FullExpand"},
        {kTreeView, "", "OnExpanding", "Deny", "c.Expand(True)"},
        {kTreeView, "", "OnExpanding", "Deny", "c.Expanded := True"},
        {kTreeView, "", "OnExpanded", "ClearItems", "c.Expand(True)"},
        {kTreeView, "", "OnExpanded", "DeleteFirst", "a.FullExpand"},
        {kTreeView, "", "OnExpanded", "FreeSender", "a.FullExpand"},
        {kTreeView, "", "OnExpanded", "FreeForm", "c.Expand(True)", true},
        {kTreeView, "", "OnExpanding", "DeleteFirst", "a.Items[2].MakeVisible"},
        {kTreeView, "", "OnExpanded", "FreeSender", "a.Items[2].MakeVisible"},
        {kTreeView, "", "OnExpanding", "FreeForm", "a.Items[2].MakeVisible", true},
        // The node the first event of a pair was given is gone by the
        // second (the change after the changing, the expansion after the
        // expanding).
        {kTreeView, "a.OnChange := 'NodeText'", "OnChanging", "ClearItems", "a.Selected := c"},
        {kTreeView, "a.OnExpanded := 'NodeText'", "OnExpanding", "ClearItems", "c.Expand(False)"},
        {kTreeView, "a.FullExpand; a.OnCollapsed := 'NodeText'", "OnCollapsing", "ClearItems", "c.Collapse(False)"},
        {kTreeView, "a.FullExpand", "OnCollapsing", "ClearItems", "c.Collapse(True)"},
        {kTreeView, "a.FullExpand", "OnCollapsing", "Deny", "a.FullCollapse"},
        {kTreeView, "a.FullExpand", "OnCollapsed", "ClearItems", "a.FullCollapse"},
        {kTreeView, "a.FullExpand", "OnCollapsed", "DeleteFirst", "c.Collapse(True)"},
        {kTreeView, "a.FullExpand", "OnCollapsed", "FreeParent", "a.FullCollapse"},
        {kListView, "", "OnSelectItem", "ClearItems", "c.Selected := True"},
        {kListView, "", "OnSelectItem", "ClearItems", "a.Selected := c"},
        {kListView, "", "OnSelectItem", "DeleteFirst", "a.SelectAll"},
        {kListView, "a.SelectAll", "OnSelectItem", "ClearItems", "a.ClearSelection"},
        {kListView, "c.Selected := True", "OnSelectItem", "DeleteFirst", "a.Items[1].Selected := True"},
        {kListView, "", "OnSelectItem", "FreeSender", "a.SelectAll"},
        {kListView, "", "OnSelectItem", "FreeForm", "c.Selected := True", true},
        // The item (node) whose selection changes is deleted by the event.
        {kListView, "", "OnSelectItem", "DeleteItem", "c.Selected := True"},
        {kListView, "", "OnSelectItem", "DeleteItem", "a.Selected := c"},
        {kListView, "c.Selected := True", "OnSelectItem", "DeleteItem", "c.Selected := False"},
        {kTreeView, "", "OnChange", "DeleteNode", "c.Selected := True"},
        {kTreeView, "", "OnChange", "DeleteNode", "a.Selected := a.Items[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 := %2 by %3 after %4")
                         .arg(QLatin1String(c.event), QLatin1String(c.handler), QLatin1String(c.trigger),
                              QLatin1String(c.make))
                         .toStdString());
        if (!form)
            reopen();
        errors.clear();
        child<QLabel>("Log")->setText(QString());
        const uint64_t serial = rtti::live::serial(form);
        const QPointer<QObject> window = form->Window();
        // A handler that runs again while Qt takes the items out (the
        // current item moves on) may not delete items then: the statement
        // ends with that handler's error.
        const QString result = run(QStringLiteral("%1; %2; a.%3 := '%4'; %5")
                                       .arg(QLatin1String(c.make), QLatin1String(c.before), QLatin1String(c.event),
                                            QLatin1String(c.handler), QLatin1String(c.trigger)));
        EXPECT_EQ(result.isEmpty(), errors.isEmpty()) << result.toStdString();
        EXPECT_TRUE(result.isEmpty()
                    || result.contains(QStringLiteral("Items cannot be added, moved or deleted while they are sorted or deleted")))
            << result.toStdString();
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(QStringLiteral("Items cannot be added, moved or deleted while they are sorted or deleted")))
                << error.toStdString();
        if (c.formGoes) {
            EXPECT_NE(rtti::live::serial(form), serial);
            form = nullptr;
            settle();
            EXPECT_TRUE(window.isNull());
            continue;
        }
        ASSERT_EQ(rtti::live::serial(form), serial);
        // The handler ran to its end (or was refused the deletion).
        EXPECT_TRUE(child<QLabel>("Log")->text().contains(QStringLiteral("ran;")) || !errors.isEmpty());
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
        settle();
        EXPECT_FALSE(form->Window()->grab().isNull());
        delete form;
        form = nullptr;
        settle();
    }
}

// Freeing a control or a form: what Qt does as its widgets go (the focus
// moves to another control, a page control turns to another sheet) runs no
// handler, so none can free what the freeing still holds; a form's
// OnDestroy runs first, the form whole, and freeing the form again there
// does nothing. Deleting a view's selected item runs its events, whose
// handlers free what they like. Each case is freed by a statement and by
// a click's handler (the widgets then go once no handler runs). The
// handlers free Target: the control freed, its parent, its page control or
// view, the control that took the focus, the form.
TEST_F(EventFrees, FreeingAControlOrFormRunsNoHandlerThatFreesWhatItHolds)
{
    // a: a focused list box on the panel b, e the edit the focus goes to.
    const char* const focused = "b := TPanel.Create(f); b.Parent := f; a := TListBox.Create(f); a.Parent := b; "
                                "c := TEdit.Create(f); c.Parent := f; c.Top := 200; a.SetFocus";
    // a: a page control on the panel c, b its active sheet of two.
    const char* const sheets = "c := TPanel.Create(f); c.Parent := f; a := TPageControl.Create(f); a.Parent := c; "
                               "b := TTabSheet.Create(f); b.PageControl := a; TTabSheet.Create(f).PageControl := a; "
                               "a.ActivePage := b";
    // c: the selected node or item of the view a on the panel b.
    const char* const tree = "b := TPanel.Create(f); b.Parent := f; a := TTreeView.Create(f); a.Parent := b; "
                             "c := a.Items.Add(nil, 'z'); a.Items.AddChild(c, 'y'); a.Items.Add(nil, 'x'); "
                             "a.Selected := c";
    const char* const list = "b := TPanel.Create(f); b.Parent := f; a := TListView.Create(f); a.Parent := b; "
                             "c := a.Items.Add; a.Items.Add; c.Selected := True";
    // c: a second form (of f) with a focused edit a on the panel b.
    const char* const secondForm = "c := TEvForm.Create(f); c.Show; b := TPanel.Create(c); b.Parent := c; "
                               "a := TEdit.Create(c); a.Parent := b; a.SetFocus";
    const struct {
        const char* make;
        const char* victim;   // what is freed
        const char* bound;    // whose event
        const char* event;
        const char* target;   // what its handler frees
        bool runs;            // the handler runs
    } cases[] = {
        {focused, "a", "c", "OnEnter", "a", false},
        {focused, "a", "c", "OnEnter", "b", false},
        {focused, "a", "c", "OnEnter", "c", false},
        {focused, "b", "c", "OnEnter", "b", false},
        {focused, "b", "c", "OnEnter", "a", false},
        {sheets, "b", "a", "OnChange", "b", false},
        {sheets, "b", "a", "OnChange", "a", false},
        {sheets, "b", "a", "OnChange", "c", false},
        {tree, "c", "a", "OnChange", "a", true},
        {tree, "c", "a", "OnDeletion", "b", true},
        {list, "c", "a", "OnSelectItem", "a", true},
        {list, "c", "a", "OnDeletion", "b", true},
        {secondForm, "c", "c", "OnDestroy", "c", true},
        {secondForm, "c", "c", "OnDestroy", "a", true},
        {secondForm, "c", "c", "OnDestroy", "b", true},
    };
    for (const auto& c : cases) {
        const bool second = QLatin1String(c.make) == QLatin1String(secondForm);
        // A view's item is deleted (by the statement), the rest freed.
        const bool deletes = (QLatin1String(c.make) == QLatin1String(tree) || QLatin1String(c.make) == QLatin1String(list))
                             && QLatin1String(c.victim) == QLatin1String("c");
        for (const bool inHandler : {false, true}) {
            if (inHandler && deletes)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 freed%2: %3.%4 frees %5 after %6")
                             .arg(QLatin1String(c.victim), inHandler ? QStringLiteral(" in a click's handler") : QString(),
                                  QLatin1String(c.bound), QLatin1String(c.event), QLatin1String(c.target),
                                  QLatin1String(c.make))
                             .toStdString());
            if (!form)
                reopen();
            errors.clear();
            const uint64_t serial = rtti::live::serial(form);
            const QString trigger =
                deletes     ? QStringLiteral("c.Delete")
                : inHandler ? QStringLiteral("f.Victim := %1; f.Made := TButton.Create(f); f.Made.Parent := f; "
                                             "f.Made.OnClick := 'FreeVictim'; f.Made.Click")
                                  .arg(QLatin1String(c.victim))
                            : QStringLiteral("%1.Free").arg(QLatin1String(c.victim));
            const QString result = run(QStringLiteral("%1; %2.Target := %3; %4.%5 := 'FreeTarget'; f.Log.Caption := ''; %6")
                                           .arg(QLatin1String(c.make), second ? QStringLiteral("c") : QStringLiteral("f"),
                                                QLatin1String(c.target), QLatin1String(c.bound), QLatin1String(c.event),
                                                trigger));
            EXPECT_EQ(result, QString());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            ASSERT_EQ(rtti::live::serial(form), serial);
            settle();
            EXPECT_EQ(child<QLabel>("Log")->text().contains(QStringLiteral("target;")), c.runs);
            EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
            EXPECT_FALSE(form->Window()->grab().isNull());
            delete form;
            form = nullptr;
            settle();
        }
    }
}

// A collapsed node made current: Qt expands the nodes above it first, and
// the handlers of their expansion delete nodes (the one made current, the
// one it expands, the first, all), or refuse it and delete the node. The
// statement ends cleanly, the tree goes on with the nodes left.
TEST_F(EventFrees, ACollapsedNodeMadeCurrentWhoseExpansionDeletesNodes)
{
    const char* const makesCurrent[] = {"a.Selected := c", "c.Selected := True", "c.Focused := True"};
    const struct {
        const char* event;
        const char* handler;
    } handlers[] = {
        {"OnExpanding", "DeleteNode"}, {"OnExpanding", "ClearItems"}, {"OnExpanding", "DeleteFirst"},
        {"OnExpanding", "DenyDelete"}, {"OnExpanded", "DeleteNode"},  {"OnExpanded", "ClearItems"},
        {"OnExpanded", "DeleteFirst"},
    };
    // c: a grandchild of the first root, or a child of the second.
    for (const char* node : {"c := a.Items[2]", "c := a.Items[5]"})
        for (const char* current : makesCurrent)
            for (const auto& h : handlers) {
                SCOPED_TRACE(QStringLiteral("%1; %2 by %3.%4").arg(QLatin1String(node), QLatin1String(current),
                                                                  QLatin1String(h.event), QLatin1String(h.handler))
                                 .toStdString());
                if (!form)
                    reopen();
                errors.clear();
                const QString result = run(QStringLiteral("%1; %2; a.OnChange := 'NodeText'; a.%3 := '%4'; %5; "
                                                          "Result := a.Items.Count")
                                               .arg(QLatin1String(kTreeView), QLatin1String(node), QLatin1String(h.event),
                                                    QLatin1String(h.handler), QLatin1String(current)));
                EXPECT_FALSE(result.contains(QStringLiteral("ERROR"))) << result.toStdString();
                EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
                settle();
                EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
                EXPECT_FALSE(form->Window()->grab().isNull());
                delete form;
                form = nullptr;
                settle();
            }
}

// A value kept of a freed object (a control, a view's item, a font) neither equals nor reaches the object of its kind made next,
// which the heap places where the freed one was: it names nothing.
TEST_F(EventFrees, AStaleReferenceNeverReachesAnObjectMadeLater)
{
    const struct {
        const char* make;   // makes a, frees it and makes b of its kind
        const char* use;    // through a
    } cases[] = {
        {"a := TButton.Create(f); a.Free; b := TButton.Create(f)", "a.Caption := 'x'"},
        {"a := TEdit.Create(f); a.Parent := f; a.Free; b := TEdit.Create(f); b.Parent := f", "a.Text := 'x'"},
        {"c := TListView.Create(f); c.Parent := f; a := c.Items.Add; a.Delete; b := c.Items.Add", "a.Caption := 'x'"},
        {"c := TTreeView.Create(f); c.Parent := f; a := c.Items.Add(nil, 'n'); a.Delete; b := c.Items.Add(nil, 'm')",
         "a.Text := 'x'"},
        {"c := TLabel.Create(f); a := c.Font; c.Free; c := TLabel.Create(f); b := c.Font", "a.Size := 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        EXPECT_EQ(run(QStringLiteral("%1; if (a = b) or (a = nil) then Result := 'same' else Result := 'other'")
                          .arg(QLatin1String(c.make))),
                  QStringLiteral("other"));
        const QString used = run(QStringLiteral("%1; %2").arg(QLatin1String(c.make), QLatin1String(c.use)));
        EXPECT_TRUE(used.startsWith(QStringLiteral("RUNTIME ERROR"))) << used.toStdString();
    }
}

// While Qt changes a widget's items (rows go, the current cell moves on)
// or paints them, a handler it runs cannot change them again: the handler
// ends with an error saying so, Qt finishes what it was doing, the
// statement that made the change ends with that error (a paint's is
// reported) and the form goes on. A measuring handler that adds an item
// (which would be measured in turn) ends too.
TEST_F(EventFrees, AHandlerCannotChangeItemsQtIsChangingOrPainting)
{
    const QString refused = QStringLiteral("Items cannot be added, moved or deleted while they change");
    const QString painted = QStringLiteral("Controls cannot be placed, restyled or restacked while they are painted");
    const struct {
        const char* make;     // a, bound to its handler
        const char* trigger;  // "" : the form is painted
        bool placing = false;     // refused as a change of controls being painted
        bool statements = true;   // the error leaves the trigger (not a paint's or a measure's)
    } cases[] = {
        {"a := TStringGrid.Create(f); a.Parent := f; a.RowCount := 6; a.Row := 4; a.OnSelectCell := 'OneRow'",
         "a.RowCount := 2"},
        {"a := TStringGrid.Create(f); a.Parent := f; a.RowCount := 6; a.Row := 5; a.OnSelectCell := 'OneRow'",
         "a.RowCount := 3"},
        {"a := TCheckListBox.Create(f); a.Parent := f; a.OnClickCheck := 'ClearItems'", "a.Items.Add('x')"},
        {"a := TListBox.Create(f); a.Parent := f; a.Style := lbOwnerDrawVariable; a.OnMeasureItem := 'MeasureAdds'",
         "a.Items.Add('x')", false, false},
        {"a := TListBox.Create(f); a.Parent := f; a.Style := lbOwnerDrawFixed; a.Items.Add('x'); "
         "a.OnDrawItem := 'DrawClears'",
         ""},
        {"a := TListView.Create(f); a.Parent := f; a.ViewStyle := vsReport; a.Columns.Add; a.Items.Add.Caption := 'x'; "
         "a.Items.Add.Caption := 'y'; a.OnCustomDrawItem := 'DrawDeletes'",
         ""},
        {"a := TTreeView.Create(f); a.Parent := f; a.Items.Add(nil, 'x'); a.Items.Add(nil, 'y'); "
         "a.OnCustomDrawItem := 'DrawDeletes'",
         ""},
        {"a := TStatusBar.Create(f); a.Parent := f; a.Panels.Add; a.Panels[0].Style := psOwnerDraw; "
         "a.Panels[0].Width := 90; a.OnDrawPanel := 'ClearPanels'",
         ""},
        {"b := TPanel.Create(f); b.Parent := f; a := TPaintBox.Create(f); a.Parent := b; a.OnPaint := 'Unplace'", "",
         true},
        {"a := TListBox.Create(f); a.Parent := f; a.Style := lbOwnerDrawVariable; a.Items.Add('x'); "
         "a.OnMeasureItem := 'Restyle'",
         "a.Items.Add('y')", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1; %2").arg(QLatin1String(c.make), QLatin1String(c.trigger)).toStdString());
        if (!form)
            reopen();
        errors.clear();
        // The error of a handler that the statement's change runs leaves
        // the statement; a paint's is the application's, reported.
        const QString result = run(QStringLiteral("%1; %2").arg(QLatin1String(c.make), QLatin1String(c.trigger)));
        if (*c.trigger && c.statements)
            EXPECT_TRUE(result.contains(c.placing ? painted : refused)) << result.toStdString();
        else
            EXPECT_EQ(result, QString());
        EXPECT_FALSE(form->Window()->grab().isNull());
        settle();
        EXPECT_FALSE(errors.isEmpty());
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(c.placing ? painted : refused)) << error.toStdString();
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
        delete form;
        form = nullptr;
        settle();
    }
}

// What a painting handler may not do to the window being painted it may
// do to another window.
TEST_F(EventFrees, APaintingHandlerPlacesControlsOnAnotherForm)
{
    EXPECT_EQ(run(QStringLiteral("a := TPaintBox.Create(f); a.Parent := f; a.OnPaint := 'PlaceElsewhere'")), QString());
    EXPECT_FALSE(form->Window()->grab().isNull());
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("ran;"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Made.ControlCount; f.Made.Free")), QStringLiteral("2"));
}

// A key handler frees its control, the control with the focus or the form
// (the previewing form's handler or the control's, on the key going down,
// its character, going up; a grid's key that opens a cell's editor): the
// key ends there, nothing runs on what went, and the form (when it is left)
// works on.
TEST_F(EventFrees, AKeyHandlerThatFreesItsControlOrItsFormEndsTheKey)
{
    const char* const edit = "a := TEdit.Create(f); a.Parent := f; a.Top := 40";
    const char* const grid = "a := TStringGrid.Create(f); a.Parent := f; a.Top := 80; "
                             "a.Options := [goFixedVertLine, goFixedHorzLine, goEditing]";
    const struct {
        const char* make;
        const char* bind;
        bool formGoes;
    } cases[] = {
        {edit, "a.OnKeyDown := 'FreeSender'", false},
        {edit, "a.OnKeyPress := 'FreeSender'", false},
        {edit, "a.OnKeyUp := 'FreeSender'", false},
        {edit, "a.OnKeyDown := 'FreeSender'; a.OnKeyPress := 'FreeSender'", false},
        {edit, "f.KeyPreview := True; f.Target := a; f.OnKeyDown := 'FreeTarget'; a.OnKeyDown := 'FreeSender'", false},
        {edit, "f.KeyPreview := True; f.Target := a; f.OnKeyPress := 'FreeTarget'; a.OnKeyPress := 'FreeSender'", false},
        {edit, "f.KeyPreview := True; f.OnKeyDown := 'FreeForm'; a.OnKeyPress := 'FreeSender'", true},
        {edit, "a.OnKeyPress := 'FreeForm'", true},
        {grid, "a.OnKeyPress := 'FreeSender'", false},
        {grid, "a.OnKeyDown := 'FreeSender'", false},
        {grid, "f.KeyPreview := True; f.OnKeyPress := 'FreeForm'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2").arg(QLatin1String(c.bind), QLatin1String(c.make)).toStdString());
        if (!form)
            reopen();
        errors.clear();
        const uint64_t serial = rtti::live::serial(form);
        const QPointer<QObject> window = form->Window();
        ASSERT_EQ(run(QStringLiteral("%1; %2; f.Log.Caption := ''; a.SetFocus").arg(QLatin1String(c.make), QLatin1String(c.bind))),
                  QString());
        settle();
        const QPointer<QWidget> focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && form->Window()->isAncestorOf(focus));
        QTest::keyClick(focus, 'k');
        settle();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        if (c.formGoes) {
            EXPECT_NE(rtti::live::serial(form), serial);
            form = nullptr;
            EXPECT_TRUE(window.isNull());
            continue;
        }
        ASSERT_EQ(rtti::live::serial(form), serial);
        // The handler that freed ran to its end, and only that one.
        const QString log = child<QLabel>("Log")->text();
        EXPECT_TRUE(log == QLatin1String("ran;") || log == QLatin1String("target;")) << log.toStdString();
        EXPECT_EQ(run(QStringLiteral("f.Log.Caption := 'on'; Result := f.Log.Caption")), QStringLiteral("on"));
        EXPECT_FALSE(form->Window()->grab().isNull());
        delete form;
        form = nullptr;
        settle();
    }
}
