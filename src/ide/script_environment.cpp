// TEMPORARY STUB
#include "ide/script_environment.h"
#include "engine/scripter.h"
#include "project/project.h"
void RegisterDataAccessor(TatCustomScripter& scripter, TDataAccessor* accessor, TDataAccessorUtilities* utilities);
void ApplyScripterSettings(TatScripter& s) { s.SetShortBooleanEval(true); }
void BuildScriptEnvironment(TatScripter& s, TProject& p, TScriptEnvironment& env)
{
    env.State.reset(JSONAuditStepStateData::FromJSONString(QString()));
    s.DefineClassByRTTI(JSONAuditStepStateData::StaticClass());
    s.AddObject(QStringLiteral("State"), env.State.get());
    env.VORN = std::make_unique<TDataAccessor>(&p);
    env.Utilities = std::make_unique<TDataAccessorUtilities>();
    p.SetAccessorOwner(env.VORN.get());
    RegisterDataAccessor(s, env.VORN.get(), env.Utilities.get());
}
QStringList FillAutoCompletionKeywords(TatCustomScripter&) { return {QStringLiteral("GetProperty")}; }
