#pragma once
// Code insight: for a position in a script's text, the names that may come
// next (completion) and the parameter list of the routine being called
// (parameter hints). The text is compiled silently into a script object of
// its own, so asking never replaces the code a machine runs; while a script
// runs, or with AvoidRecompilation, the script's last compilation is used.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TatScript;
class TatClass;
class TatProperty;
class TatMethod;
class TatRoutineInfo;
class TatVariableInfo;
class TatScriptRefactor;

struct TCodeCompletionEntry {
    QString Token;   // the chain key, upper case
    QString Value;   // the chosen text
};

// The choices the user made, kept between requests.
class TCodeCompletionEntries {
public:
    TCodeCompletionEntry* Add(const QString& token, const QString& value);
    int Count() const { return int(FItems.size()); }
    TCodeCompletionEntry* Items(int i) { return &FItems.at(size_t(i)); }

private:
    std::vector<TCodeCompletionEntry> FItems;
};

class TCodeInsightContext {
public:
    TCodeCompletionEntries* LastEntries() { return &FLastEntries; }
    const QString& LastUsedToken() const { return FLastUsedToken; }
    void SetLastUsedToken(const QString& v) { FLastUsedToken = v; }

private:
    TCodeCompletionEntries FLastEntries;
    QString FLastUsedToken;
};

// One completion entry: its text and what it is. Kind codes: registered
// property 0 (3 when of method type), method without result 1, with result
// 2, script variable 16, script procedure 17, script function 18; members
// listed through a default instance add 16.
struct TCodeCompletionItem {
    QString Text;
    int Kind = 0;
    const TatProperty* Property = nullptr;
    const TatMethod* Method = nullptr;
    const TatVariableInfo* Variable = nullptr;
    const TatRoutineInfo* Routine = nullptr;
};
using TCodeCompletionList = std::vector<TCodeCompletionItem>;

class TScripterCodeInsight {
public:
    TScripterCodeInsight(TatScript* script, const QString& source);
    ~TScripterCodeInsight();
    TScripterCodeInsight(const TScripterCodeInsight&) = delete;
    TScripterCodeInsight& operator=(const TScripterCodeInsight&) = delete;

    TCodeInsightContext* Context() const { return FContext; }
    void SetContext(TCodeInsightContext* v) { FContext = v; }
    bool AvoidRecompilation() const { return FAvoidRecompilation; }
    void SetAvoidRecompilation(bool v) { FAvoidRecompilation = v; }

    // The list for the chain before inputPos (1-based position in the text
    // joined with CR LF; the caret is before it): sorted, decorated with
    // argument lists and types; defaultIndex the entry chosen last time for
    // the same chain (-1: none).
    TCodeCompletionList CreateCodeCompletionList(int inputPos, int& defaultIndex);
    TCodeCompletionList GetCodeCompletion(int inputPos, int& defaultIndex);
    // The parameter list of the one entry named token; "<no parameters
    // expected>" when it has none; "" for no entry or several.
    QString GetParameterHint(const QString& token, int inputPos);
    // The routine name and parameter index at inputPos.
    bool GetParameterHintInfo(int inputPos, QString& token, int& parIndex);
    // The dotted chain before inputPos, bracket groups left out.
    QString TokenAt(int inputPos) const;

private:
    TCodeCompletionList build(const QString& token, bool exact, int inputPos, int& defaultIndex);
    TatScript* compiledScript(int inputPos);
    bool blankFaultyLines(QStringList& lines, const QString& text, int inputPos, int errorPos);
    const TatRoutineInfo* currentRoutine(const TatScript* s, int inputPos) const;
    TatClass* firstClass(const TatScript* s, const TatRoutineInfo* routine, const QString& name) const;
    void decorate(TCodeCompletionItem& item) const;

    TatScript* FIntScript;
    QString FText;
    std::unique_ptr<TatScript> FOwnScript;
    // The script's own refactor (argument texts, identifier and separator
    // characters); a Pascal one of its own without a script.
    TatScriptRefactor* FRefactor = nullptr;
    std::unique_ptr<TatScriptRefactor> FOwnRefactor;
    TCodeInsightContext* FContext = nullptr;
    bool FAvoidRecompilation = false;
};
