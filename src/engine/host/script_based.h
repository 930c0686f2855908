#pragma once
// Objects of script-defined classes and forms as the lower floors see them:
// an object served by a run script of its own (engine/code/script_objects.h
// has the classes that implement it).
#include "platform/rtti/object.h"

class TatScript;

class IScriptBasedObject {
public:
    virtual ~IScriptBasedObject() = default;
    virtual TatScript* RunScript() const = 0;
    // Destruction has begun: the run script must not free the object.
    virtual bool ScriptObjectDestroying() const = 0;
    // The run script is being destroyed: the object must not free it.
    virtual void ForgetRunScript() = 0;
};

// The object a script value names when it is a script-based object or form
// (nullptr otherwise).
inline IScriptBasedObject* AsScriptBasedObject(TObject* object) { return dynamic_cast<IScriptBasedObject*>(object); }
