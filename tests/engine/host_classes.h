/*
 * Declares a small class tree and the accessors that tests bind to its members. ShapeHost's
 * routines act on the machine's current object and pass values through its input and output
 * arguments, so the data stays in the object. The host itself keeps just a call count and the name
 * of the last indexed property used. The tree offers descendants of one base beside unrelated
 * classes.
 */
#pragma once
// Host classes and host routines the engine tests register by hand.
#include "engine/host/library.h"
#include "engine/vm/machine.h"
#include "platform/rtti/object.h"

#include <QString>
#include <map>

class TTestShape : public TObject {
    VORN_CLASS(TTestShape)
public:
    int X = 0;
    QString Name;
    std::map<int, int> Cells;
};

class TTestRect : public TTestShape {
    VORN_CLASS(TTestRect)
};

class TTestSquare : public TTestRect {
    VORN_CLASS(TTestSquare)
};

class TTestOther : public TObject {
    VORN_CLASS(TTestOther)
};

class TTestUnregistered : public TObject {
    VORN_CLASS(TTestUnregistered)
};

class TTestLibrary : public TatScripterLibrary {
    VORN_CLASS(TTestLibrary)
public:
    TTestLibrary() : TatScripterLibrary(nullptr) {}
    void Init() override {}
};

// The routines behind the test classes' members.
struct ShapeHost {
    int calls = 0;
    // The cast is unchecked, so the current object must be a TTestShape or a descendant of it.
    static TTestShape* self(TatVirtualMachine& m) { return static_cast<TTestShape*>(m.CurrentObject()); }
    void Nothing(TatVirtualMachine&) { ++calls; }
    void GetX(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(self(m)->X))); }
    void SetX(TatVirtualMachine& m) { self(m)->X = m.GetInputArgAsInteger(0); }
    void GetName(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(self(m)->Name)); }
    // Move(dx [, dy]): adds dx (and dy) to X, returns the new X.
    void Move(TatVirtualMachine& m)
    {
        self(m)->X += m.GetInputArgAsInteger(0);
        if (m.InputArgCount() > 1)
            self(m)->X += m.GetInputArgAsInteger(1);
        m.ReturnOutputArg(Variant(int32_t(self(m)->X)));
    }
    // Cells[i]: the default property.
    void GetCell(TatVirtualMachine& m)
    {
        lastProperty = m.CurrentPropertyName();
        // operator[] adds a zero entry for an index not yet set, so reading a fresh cell gives 0.
        m.ReturnOutputArg(Variant(int32_t(self(m)->Cells[m.GetArrayIndexAsInteger(0)])));
    }
    void SetCell(TatVirtualMachine& m)
    {
        lastProperty = m.CurrentPropertyName();
        self(m)->Cells[m.GetArrayIndexAsInteger(0)] = m.GetInputArgAsInteger(0);
    }
    QString lastProperty;
};
