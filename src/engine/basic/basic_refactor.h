#pragma once
// Declaration texts and source edits in the Basic syntax: argument lists
// ("ByRef S AS string, Count AS Integer = 0"), the #FORM directive, routine
// skeletons (SUB ... END SUB, FUNCTION ... END FUNCTION) and USES entries.
#include "engine/debug/refactor.h"

class TatBasicRefactor : public TatScriptRefactor {
public:
    using TatScriptRefactor::TatScriptRefactor;
    using TatScriptRefactor::DeclareRoutine;
    QString InternalBuildMethodArgs(const TatMethod* method) const override;
    QString InternalBuildRoutineArgs(const TatRoutineInfo* routine) const override;
    // Statements end at a line break or ":".
    bool IsSeparatorChar(QChar c) const override { return c == u'\n' || c == u'\r' || c == u':'; }
    void UpdateFormHeader(const QString& formClass, const QString& fileName) override;
    int DeclareRoutine(const TatRoutineInfo* info) override;
    void AddUsedUnit(const QString& unitNames) override;
    // The first line of a skeleton ("FUNCTION Calc(a, BYREF b AS Integer) AS Double").
    static QString RoutineHeader(const TatRoutineInfo* info);
};
