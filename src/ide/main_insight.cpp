// The main window's answers to the editor: completion entries and parameter
// hints from the engine's code insight, what a chosen entry inserts, and the
// mouse hints for words and tokens.
#include "ide/main_window.h"

#include "editor/view/scripteditor.h"
#include "engine/debug/code_insight.h"
#include "engine/scripter.h"

namespace {

// The label prefix of an engine entry kind (none for kinds not listed).
QString labelPrefix(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("property ");
    case 1:
    case 17:
        return QStringLiteral("procedure ");
    case 2:
    case 18:
        return QStringLiteral("function ");
    case 3:
    case 19:
        return QStringLiteral("event ");
    case 16:
        return QStringLiteral("var ");
    default:
        return QString();
    }
}

} // namespace

// The entries' labels: each engine entry prefixed with the word of its kind.
QStringList DecorateCompletionEntries(const TCodeCompletionList& entries)
{
    QStringList out;
    out.reserve(qsizetype(entries.size()));
    for (const TCodeCompletionItem& e : entries)
        out << labelPrefix(e.Kind) + e.Text;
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
    m.OnGetAutoCompletionListIndex = [this](const QString&, QStringList& list, int& index) {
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

void TFormMain::completionRequest(QStringList& list, int& index)
{
    if (!atScripter1 || atScripter1->Running() || !atScripter1->CurrentScript())
        return;
    list.clear();
    const TScrCustomMemo& m = ScrMemo1->Memo();
    const int pos = m.TextFromPos(m.CurX(), m.CurY());
    TScripterCodeInsight insight(atScripter1->CurrentScript(), editorText());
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
