// The scripter with a language (TatBaseScripter): its scripts are Pascal or
// Basic scripts. It stands on the languages' floor, so the scripter below
// knows no language; every program that makes a TatBaseScripter (or a
// TatScripter) links both languages through it.
#include "engine/basic/basic_script.h"
#include "engine/compiler/script.h"
#include "engine/pascal/pascal_script.h"
#include "engine/scripter.h"

namespace {
TatScriptClass g_languageClasses[2] = {nullptr, nullptr};
}

void SetScriptClassOf(TScriptLanguage language, TatScriptClass scriptClass)
{
    g_languageClasses[language == slBasic ? 1 : 0] = scriptClass;
}

TatScriptClass TatBaseScripter::ScriptClassOf(TScriptLanguage language)
{
    if (TatScriptClass installed = g_languageClasses[language == slBasic ? 1 : 0])
        return installed;
    return language == slBasic ? BasicScriptClass() : PascalScriptClass();
}

TatBaseScripter::TatBaseScripter() : TatCustomScripter(ScriptClassOf(slPascal))
{
    InitScriptClass();
    SetShortBooleanEval(true);
    SetOptionExplicit(true);
}

void TatBaseScripter::InitScriptClass() { Scripts()->SetItemClass(nullptr); }

TatScript* TatBaseScripter::AddScript(TScriptLanguage language)
{
    const TScriptLanguage saved = FDefaultLanguage;
    FDefaultLanguage = language;
    try {
        TatScript* script = Scripts()->Add();
        FDefaultLanguage = saved;
        return script;
    } catch (...) {
        FDefaultLanguage = saved;
        throw;
    }
}
