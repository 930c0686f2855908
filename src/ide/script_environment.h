#pragma once
// TEMPORARY STUB (not committed): replaced by the real environment.
#include "domain/models/audit_step_state.h"
#include "project/dynamic_ui_configuration.h"
#include "project/data_accessor.h"
#include "project/accessor_objects.h"
#include <QStringList>
#include <memory>
class TatScripter;
class TatCustomScripter;
class TProject;
struct TScriptEnvironment {
    std::unique_ptr<JSONDynamicUIConfiguration> DynamicUIConfiguration;
    std::unique_ptr<JSONAuditStepStateData> State;
    std::unique_ptr<TDataAccessor> VORN;
    std::unique_ptr<TDataAccessorUtilities> Utilities;
};
void ApplyScripterSettings(TatScripter& s);
void BuildScriptEnvironment(TatScripter& s, TProject& p, TScriptEnvironment& env);
QStringList FillAutoCompletionKeywords(TatCustomScripter& s);
