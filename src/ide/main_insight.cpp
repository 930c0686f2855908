// The main window's answers to the editor: completion entries and parameter
// hints from the engine's code insight, what a chosen entry inserts, and the
// mouse hints for words and tokens.
#include "ide/main_window.h"

#include "editor/view/scripteditor.h"
#include "engine/debug/code_insight.h"
#include "engine/scripter.h"

namespace {

// An engine entry kind's label prefix and the editor's kind code of it
// (which picks the entry's colour and image in the list).
struct KindLabel {
    const char* prefix;
    int editorKind;
};

KindLabel kindLabel(int kind)
{
    switch (kind) {
    case 0: return {"property ", editor::ckProperty};
    case 1: return {"procedure ", editor::ckMethod};
    case 2: return {"function ", editor::ckMethod};
    case 3: return {"event ", editor::ckEvent};
    case 16: return {"var ", editor::ckVariable};
    case 17: return {"procedure ", editor::ckProcedure};
    case 18: return {"function ", editor::ckFunction};
    case 19: return {"event ", editor::ckEvent};
    default: return {"", editor::ckIdentifier};
    }
}

} // namespace

// The entries as the editor lists them: each engine entry prefixed with the
// word of its kind, with the editor's kind code in place of the engine's.
editor::TCompletionList DecorateCompletionEntries(const TCodeCompletionList& entries)
{
    editor::TCompletionList out;
    out.reserve(qsizetype(entries.size()));
    for (const TCodeCompletionItem& e : entries) {
        const KindLabel k = kindLabel(e.Kind);
        out << editor::TCompletionEntry(QLatin1String(k.prefix) + e.Text, k.editorKind);
    }
    return out;
}

void TFormMain::bindEditorEvents()
{
    TScrCustomMemo& m = ScrMemo1->Memo();
    m.OnChange = [this] {
        FModified = true;
        FLastModifiedAnswer = 0;
    };
    // The requests come from the editor's key handling: their errors end
    // here, as every handler's do.
    m.OnGetAutoCompletionListIndex = [this](const QString&, editor::TCompletionList& list, int& index) {
        guarded([&] { completionRequest(list, index); });
    };
    m.OnGetParameterHint = [this](const QString& token, QString& hint, bool& handled) {
        guarded([&] { parameterHint(token, hint, handled); });
    };
    m.OnInsertAutoCompletionEntry = [this](QString& entry) { insertCompletionEntry(entry); };
    ScrMemo1->OnGutterClick = [this](int line) { guarded([this, line] { ToggleBreakpointAtLine(line); }); };
    // A plain word shows no hint of its own, so the editor offers the
    // token's; a token shows its own text.
    m.OnHintForWord = [](int, int, const QString&, QString&, bool& show) { show = false; };
    m.OnHintForToken = [](int, int, const QString&, QString&, bool& show) { show = true; };
}

void TFormMain::completionRequest(editor::TCompletionList& list, int& index)
{
    if (!atScripter1 || atScripter1->Running() || !atScripter1->CurrentScript())
        return;
    list.clear();
    const TScrCustomMemo& m = ScrMemo1->Memo();
    int pos = m.TextFromPos(m.CurX(), m.CurY());
    QString text = editorText();
    // A caret beyond its line's end stands after blanks the line does not
    // hold yet: the engine is given them, so that it lists what may be
    // typed there rather than what completes the word before the blanks.
    const int beyond = m.CurX() - int(m.Line(m.CurY()).size());
    if (beyond > 0) {
        text.insert(pos, QString(beyond, u' '));
        pos += beyond;
    }
    TScripterCodeInsight insight(atScripter1->CurrentScript(), text);
    insight.SetAvoidRecompilation(false);
    insight.SetContext(FCodeInsightContext.get());
    const TCodeCompletionList entries = insight.CreateCodeCompletionList(pos + 1, index);
    list << DecorateCompletionEntries(entries);
}

void TFormMain::parameterHint(const QString& token, QString& hint, bool& handled)
{
    if (!atScripter1->CurrentScript())
        return;
    TScripterCodeInsight insight(atScripter1->CurrentScript(), editorText());
    insight.SetContext(FCodeInsightContext.get());
    const TScrCustomMemo& m = ScrMemo1->Memo();
    hint = insight.GetParameterHint(token, m.TextFromPos(m.CurX(), m.CurY()) + 1);
    handled = true;
}

void TFormMain::insertCompletionEntry(QString& entry)
{
    const int blank = int(entry.indexOf(u' '));
    if (blank >= 0)
        entry.remove(0, blank + 1);
    for (QChar c : {QChar(u'('), QChar(u'['), QChar(u':')}) {
        const int p = int(entry.indexOf(c));
        if (p >= 0)
            entry.truncate(p);
    }
    FCodeInsightContext->LastEntries()->Add(FCodeInsightContext->LastUsedToken(), entry);
    FCodeInsightContext->SetLastUsedToken(QString());
}
