#pragma once
// Declaration texts in the syntax of a script's language (argument lists,
// method headers, property declarations) and edits of a script's source
// (a routine skeleton, uses entries, the form directive). The base is
// language-neutral; TduViveroRefactor writes Pascal.
#include "engine/compiler/script_part.h"
#include "platform/rtl/exceptions.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>

class TatScript;
class TatMethod;
class TatProperty;
class TatRoutineInfo;
class TatVariableInfo;
struct TSimplifiedCode;

VORN_DECLARE_EXCEPTION(EAbstractError, Exception)

class TatScriptRefactor : public TatScriptPart {
public:
    // script may be nullptr: the source operations then do nothing.
    explicit TatScriptRefactor(TatScript* script) : FScript(script) {}
    ~TatScriptRefactor() override = default;
    TatScript* Script() const { return FScript; }

    virtual QString InternalBuildMethodArgs(const TatMethod* method) const;
    virtual QString InternalBuildRoutineArgs(const TatRoutineInfo* routine) const;
    // "Index" for one index, "Index0;Index1;..." for more, "" for none.
    virtual QString InternalBuildPropertyArgs(const TatProperty* property) const;
    virtual QString InternalBuildVariableArgs(const TatVariableInfo* variable) const;
    // Abstract here (EAbstractError).
    virtual bool IsSeparatorChar(QChar c) const;
    // Letters A-Z and a-z, digits, "." and "_".
    virtual bool IsIdentifierChar(QChar c) const;
    // Abstract here (EAbstractError).
    virtual QString BuildMethodHeader(const TatMethod* method) const;
    virtual QString BuildPropertyDeclaration(const TatProperty* property) const;
    virtual void UpdateFormHeader(const QString& formClass, const QString& fileName) {}
    // The 0-based line inside the routine (0 here).
    virtual int DeclareRoutine(const TatRoutineInfo* info) { return 0; }
    // A comma-separated list of unit names.
    virtual void AddUsedUnit(const QString& unitNames) {}

    QString BuildMethodArgs(const TatMethod* method) const { return InternalBuildMethodArgs(method); }
    QString BuildPropertyArgs(const TatProperty* property) const { return InternalBuildPropertyArgs(property); }
    // A skeleton for a routine of that name without arguments.
    int DeclareRoutine(const QString& procName);

    // The source text in upper case.
    QString UpcaseSource() const;
    // 1-based position of text in the upper-case source at or after start;
    // 0 when not found or start is out of range.
    int PosInUpcaseSource(const QString& text, int start) const;

protected:
    // The script's refactoring counter (Clear keeps the script's bound
    // event handlers while it is above zero); nothing without a script.
    void BeginRefactor();
    void EndRefactor();
    // The source as one text (lines joined with CR LF) and back.
    QString sourceText() const;
    void setSourceText(const QString& text);
    // Compiles silently and expands positions, unless done already.
    void prepareScript();
    // Declares the routine with skeleton (its header first) before the main
    // block, or finds its declaration; the line of the routine's body
    // (bodyLine lines below its header).
    int declareRoutineAs(const TatRoutineInfo* info, const QStringList& skeleton, int bodyLine);
    // The names of a comma list the script does not use yet, each once.
    QStringList newUnitNames(const QString& unitNames) const;
    // Appends names to the script's uses list in text; false when the
    // script has none.
    bool appendToUsesList(QString& text, const QStringList& names) const;
    // Names joined with ", ", broken before a name that would pass column 60.
    static QString wrapNames(const QStringList& names, int column);

    TatScript* FScript;
};

class TduViveroRefactor : public TatScriptRefactor {
public:
    using TatScriptRefactor::TatScriptRefactor;
    using TatScriptRefactor::DeclareRoutine;
    QString InternalBuildMethodArgs(const TatMethod* method) const override;
    QString InternalBuildRoutineArgs(const TatRoutineInfo* routine) const override;
    bool IsSeparatorChar(QChar c) const override { return c == u';'; }
    QString BuildMethodHeader(const TatMethod* method) const override;
    QString BuildPropertyDeclaration(const TatProperty* property) const override;
    void UpdateFormHeader(const QString& formClass, const QString& fileName) override;
    int DeclareRoutine(const TatRoutineInfo* info) override;
    void AddUsedUnit(const QString& unitNames) override;
    // The routine header of a skeleton ("function Calc(var A, B: Integer): Double;").
    static QString RoutineHeader(const TatRoutineInfo* info);
};

// Line and column (1-based) of the first character of a declaration whose
// record is given: its expanded position moved past blanks and line breaks
// (a node's position may start at the blanks before it).
void DeclarationLineCol(const TatScript* script, const TSimplifiedCode* record, int& line, int& column);

// The refactor of a script's language (the script's NewRefactor; Pascal's
// without a script).
std::unique_ptr<TatScriptRefactor> NewRefactorFor(TatScript* script);
