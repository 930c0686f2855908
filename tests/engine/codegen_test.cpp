// Code generation primitives of the script object, used directly: labels
// and forward references, compile-time stacks, member references, stores,
// variable declaration and record insertion.
#include "pascal_fixture.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"

namespace {

// A label stores the index of the last record present when it is defined, and a jump to it
// receives that index plus one, the next record to run. References made earlier are queued on the
// label and written when the definition arrives.
TEST(CodeGen, LabelsPatchForwardReferences)
{
    PascalHost h;
    h.setSource(QString(40, u'x'));   // positions need text to fall in
    TatScript* s = h.script();
    // Defined before any record: address -1, so still undefined for references.
    s->DefineCodeLabel(QStringLiteral("@Early"));
    // The lookup ignores case as well, so "@early" finds "@Early".
    EXPECT_EQ(s->FindCodeLabel(QStringLiteral("@early"))->Address, -1);

    s->EmitInstruction(inPrepare);
    pSimplifiedCode forward = s->EmitInstruction(inJump);
    // ReferenceCodeLabel works on the last emitted record, so each call must directly follow the
    // emit of its jump. The 0 returned here is a placeholder for a target not yet known.
    EXPECT_EQ(s->ReferenceCodeLabel(QStringLiteral("@Target")), 0);
    pSimplifiedCode again = s->EmitInstruction(inJumpIfFalse);
    EXPECT_EQ(s->ReferenceCodeLabel(QStringLiteral("@TARGET")), 0);   // names ignore case
    EXPECT_EQ(forward->vInteger, 0);
    s->EmitInstruction(inDrop);
    s->DefineCodeLabel(QStringLiteral("@Target"));   // after record 3
    // Prepare, the two jumps and the drop are records 0 to 3, so the label's address is 3 and both
    // waiting jumps get 3 + 1 = 4.
    EXPECT_EQ(forward->vInteger, 4);
    EXPECT_EQ(again->vInteger, 4);
    // Patching empties the label's list of waiting references, which keeps a later definition or
    // check from touching these jumps again.
    EXPECT_FALSE(s->FindCodeLabel(QStringLiteral("@Target"))->HasRefs());
    // A reference after the definition is written at once; the label sits
    // after the last record, so it names the end of the code.
    pSimplifiedCode back = s->EmitInstruction(inJump);
    // The jump just emitted is itself record 4, so this target points at the jump.
    EXPECT_EQ(s->ReferenceCodeLabel(QStringLiteral("@target")), 4);
    EXPECT_EQ(back->vInteger, 4);
    EXPECT_EQ(s->InstructionCount(), 5);
    s->DefineCodeLabel(QStringLiteral("@End"));
    // Five records exist when "@End" is defined, giving address 4; this jump becomes record 5 and
    // its target is 4 + 1 = 5.
    pSimplifiedCode toEnd = s->EmitInstruction(inJump);
    s->ReferenceCodeLabel(QStringLiteral("@End"));
    EXPECT_EQ(toEnd->vInteger, 5);

    // Referenced twice, never defined: one report, at the first reference.
    toEnd->SetDebugInfo(7);
    // This reference belongs to the jump at offset 7, the one below to the call at offset 30. The
    // source is a single line, so zero-based offset 7 is reported as row 1, column 8.
    s->ReferenceCodeLabel(QStringLiteral("Missing"));
    s->EmitInstruction(inCall)->SetDebugInfo(30);
    s->ReferenceCodeLabel(QStringLiteral("Missing"));
    int reports = 0;
    h.scripter.OnCompileError = [&](TatCustomScripter*, QString&, int, int, bool&) { ++reports; };
    EXPECT_EQ(errorText([&] { s->CheckUnresolvedLabels(); }),
              QStringLiteral("Unknown method ou subroutine: 'Missing'.\r\nSource position: 1,8"));
    EXPECT_EQ(reports, 1);
}

// Labels the compiler makes up are known by kind and numbers: thousands of
// them (past the first index and label blocks) keep apart, are patched like
// named ones, and one left undefined is reported by its name.
TEST(CodeGen, MadeUpLabelsKeepApartByKindAndNumbers)
{
    PascalHost h;
    h.setSource(QString(40, u'x'));
    TatScript* s = h.script();
    s->EmitInstruction(inPrepare);
    std::vector<pSimplifiedCode> jumps;
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        jumps.push_back(s->EmitInstruction(inJump));
        // With the prepare record at 0, round i puts its EndIf jump at record 1 + 2i and its
        // CaseBranch jump at 2 + 2i, so the loop ends at record 6000.
        s->ReferenceCodeLabel(TLabelKey{TLabelKind::EndIf, i});
        s->EmitInstruction(inJump);
        s->ReferenceCodeLabel(TLabelKey{TLabelKind::CaseBranch, i, i % 3});
    }
    // The kind is part of the key: EndIf 5 is known, EndWhile 5 is not.
    EXPECT_EQ(s->FindCodeLabel(TLabelKey{TLabelKind::EndWhile, 5}), nullptr);
    // The second number counts too: round 5 referenced branch 5 % 3 = 2, so branch 0 of the same
    // case is unknown.
    EXPECT_EQ(s->FindCodeLabel(TLabelKey{TLabelKind::CaseBranch, 5, 0}), nullptr);
    // Defining in descending order gives each label a different address, so a patch that reached
    // the wrong jump would show. Label 2999 follows record 6001 and patches its jump to 6002;
    // label 0 follows record 9000 and patches to 9001.
    for (int i = count - 1; i >= 0; --i) {
        s->EmitInstruction(inDrop);
        s->DefineCodeLabel(TLabelKey{TLabelKind::EndIf, i});
    }
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(jumps[size_t(i)]->vInteger, 2 * count + 1 + (count - 1 - i) + 1) << i;
    EXPECT_EQ(s->FindCodeLabel(TLabelKey{TLabelKind::EndIf, 7})->Address, 2 * count + 1 + count - 1 - 7);
    // A named label that spells a made-up one is another label.
    EXPECT_EQ(s->FindCodeLabel(QStringLiteral("@EndIf7")), nullptr);

    // The one skipped has branch 1234 % 3 = 1, which is where the reported name gets its
    // "Branch1". Taking the section before the first dot drops the source position from the
    // message.
    for (int i = 0; i < count; ++i)
        if (i != 1234)
            s->DefineCodeLabel(TLabelKey{TLabelKind::CaseBranch, i, i % 3});
    EXPECT_EQ(errorText([&] { s->CheckUnresolvedLabels(); }).section(u'.', 0, 0),
              QStringLiteral("Unknown method ou subroutine: '@Case1234Branch1'"));
    // A new compile starts without them.
    s->ClearCodeLabels();
    EXPECT_EQ(s->FindCodeLabel(TLabelKey{TLabelKind::EndIf, 7}), nullptr);
    // After the clear the key counts as never seen, so referencing it yields the placeholder 0
    // again instead of the old target.
    EXPECT_EQ(s->ReferenceCodeLabel(TLabelKey{TLabelKind::EndIf, 7}), 0);

    // A debug snippet counts statements from 100000 but its routines from 0.
    s->ClearCodeLabels();
    // Statement keys now lie above the base while routine keys stay small, so both ranges must
    // work in the same label index.
    s->SetCounterInit(100000);
    pSimplifiedCode toSub = s->EmitInstruction(inJump);
    s->ReferenceCodeLabel(TLabelKey{TLabelKind::EndSub, 2});
    pSimplifiedCode toIf = s->EmitInstruction(inJump);
    s->ReferenceCodeLabel(TLabelKey{TLabelKind::EndIf, 100001});
    s->DefineCodeLabel(TLabelKey{TLabelKind::EndSub, 3});
    s->DefineCodeLabel(TLabelKey{TLabelKind::EndIf, 100001});
    s->EmitInstruction(inDrop);
    s->DefineCodeLabel(TLabelKey{TLabelKind::EndSub, 2});
    // EndSub 2 is defined one record after EndIf 100001, because of the drop between them, so its
    // target is one higher.
    EXPECT_EQ(toIf->vInteger, toSub->vInteger - 1);
    EXPECT_EQ(s->FindCodeLabel(TLabelKey{TLabelKind::EndSub, 3})->Address + 1, toIf->vInteger);
}

// An element's Index is its position above the closest marker below it, or from the bottom when
// there is none; a marker itself has Index -1. This gives nested constructs their own numbering on
// one shared stack.
TEST(CodeGen, CompileStacksCountFromTheNearestMarker)
{
    PascalHost h;
    TatScript* s = h.script();
    EXPECT_TRUE(s->CompileStackIsEmpty(stContext));
    s->PushCompileStack(stContext, Variant(int32_t(5)));
    EXPECT_EQ(s->GetCompileStackTop(stContext)->Index, 0);
    s->PushCompileStackMarker(stContext);
    s->PushCompileStackMarker(stContext);
    EXPECT_EQ(s->GetCompileStackTop(stContext)->Index, -1);
    s->PushCompileStack(stContext, QStringLiteral("a"));
    s->PushCompileStack(stContext, Variant(2.5));
    TStackElement* top = s->GetCompileStackTop(stContext);
    EXPECT_EQ(top->Index, 1);
    EXPECT_EQ(top->Previous->Index, 0);
    EXPECT_EQ(top->Previous->Previous->Index, -1);
    EXPECT_DOUBLE_EQ(s->PopCompileStackAsFloat(stContext), 2.5);
    // Peeking leaves the element in place, so the pop that follows still returns "a".
    EXPECT_EQ(s->PeekCompileStack(stContext).toString(), QStringLiteral("a"));
    EXPECT_EQ(s->PopCompileStackAsString(stContext), QStringLiteral("a"));
    EXPECT_TRUE(s->PeekCompileStackIsMarker(stContext));
    // This removes the second marker; markers are popped like ordinary elements.
    s->PopCompileStack(stContext);
    EXPECT_TRUE(s->PeekCompileStackIsMarker(stContext));   // the first marker
    s->ClearCompileStacks();
    EXPECT_TRUE(s->CompileStackIsEmpty(stContext));
    const QString msg = errorText([&] { s->PopCompileStack(stTempVariables); });
    EXPECT_TRUE(msg.contains(QStringLiteral("Empty stack when trying to pop element stTempVariables")))
        << msg.toStdString();
}

// A member reference packs three parts into 32 bits: the kind in the low two (1 getter, 2 setter,
// 3 method), the member index from bit 2 and the class index from bit 17.
TEST(CodeGen, MemberReferencesEncodeIndexesAndKind)
{
    PascalHost h;
    TatClass* cls = h.scripter.InternalInstance()->atClass();
    TatMethod* m = cls->MethodByName(QStringLiteral("WriteLn"));
    ASSERT_NE(m, nullptr);
    TRecordStore records;
    TSimplifiedCode& r = *records.Add();
    r.SetString2(QStringLiteral("kept"));
    // Without a method only the kind is written, and the class name already held in the second
    // string is left alone.
    TatScript::EncodeMethodRef(nullptr, &r);
    EXPECT_EQ(r.vSave2, 3);
    EXPECT_EQ(r.vSave1, 0);
    EXPECT_EQ(r.String2(), QStringLiteral("kept"));
    TatScript::EncodeMethodRef(m, &r);
    EXPECT_EQ(uint32_t(r.vSave2), (uint32_t(m->Index()) << 2) + (uint32_t(cls->Index()) << 17) + 3u);
    EXPECT_EQ(r.String2(), cls->Name());
    // The class index reaches the top bit: the value is sign-extended.
    TatClasses* classes = h.scripter.Classes();
    // Index 16384 is 2 to the 14th, so shifting it by 17 sets bit 31. The loop stops at 16385
    // classes, the first count at which that index exists.
    while (classes->Count() <= 16384)
        classes->Add()->SetName(QStringLiteral("Filler") + QString::number(classes->Count()));
    TatClass* high = classes->Items(16384);
    TatProperty* p = high->AddProp(QStringLiteral("P"), tkInteger, TMachineProc{}, TMachineProc{});
    TatScript::EncodeSetterRef(p, &r);
    // The property is its class's first member, so its index adds nothing: the value is the top
    // bit plus the setter kind 2, negative once widened.
    EXPECT_EQ(r.vSave2, intptr_t(int32_t((16384u << 17) + 2u)));
    EXPECT_LT(r.vSave2, 0);
    TatScript::EncodeGetterRef(p, &r);
    EXPECT_EQ(uint32_t(r.vSave2) & 3u, 1u);
}

// Stores depend on the record before them: a push can be merged with the store into one record,
// whose listing then shows both strings run together.
TEST(CodeGen, StoresAndVariables)
{
    PascalHost h;
    h.setSource(QString(40, u'x'));
    TatScript* s = h.script();
    TatScriptInfo* info = s->ScriptInfo();
    TatVariableInfo* g = s->DeclareScriptVariable(QStringLiteral("G"), -1, moNone, true, 12);
    EXPECT_TRUE(g->Global());
    EXPECT_EQ(g->DeclarationSourcePos(), 12);
    // Names clash regardless of case, and with no position passed the error falls back to row 1,
    // column 1.
    EXPECT_EQ(errorText([&] { s->DeclareScriptVariable(QStringLiteral("g"), -1, moNone, true); }),
              QStringLiteral("Redeclaration of global identifier 'g'.\r\nSource position: 1,1"));

    TatRoutineInfo* r = info->DeclareRoutine(QStringLiteral("R"), nullptr, false);
    s->SetCurrentRoutine(r);
    TatVariableInfo* arg = s->DeclareScriptVariable(QStringLiteral("A"), 0, moVar, false, 3);
    TatVariableInfo* local = s->DeclareScriptVariable(QStringLiteral("L"), -1, moNone, false, 5);
    TatVariableInfo* constant = s->DeclareScriptVariable(QStringLiteral("C"), -1, moConst, false, 6);
    // Arguments count downwards from -1 and locals upwards from 0, so the sign of the index tells
    // them apart.
    EXPECT_EQ(arg->VarIndex(), -1);
    EXPECT_EQ(local->VarIndex(), 0);
    // The current routine's variables are found here by name in any case; G, which the routine
    // does not declare, is found among the globals.
    EXPECT_EQ(s->ResolveVariable(QStringLiteral("l")), local);
    EXPECT_EQ(s->ResolveVariable(QStringLiteral("G")), g);
    EXPECT_EQ(errorText([&] { s->ResolveVariable(QStringLiteral("Nobody")); }),
              QStringLiteral("Undeclared variable 'Nobody'.\r\nSource position: 1,1"));
    EXPECT_EQ(errorText([&] { s->DeclareScriptVariable(QStringLiteral("l"), -1, moNone, false, 20); }),
              QStringLiteral("Redeclaration of identifier 'l'.\r\nSource position: 1,21"));

    // Anything but a push becomes a store of its own.
    s->EmitInstruction(inPrepare);
    s->EmitInstruction(inOperAdd)->SetDebugInfo(9);
    s->EmitStoreVariable(local, false);
    EXPECT_EQ(listRecord(*s->LastInstruction()), QStringLiteral("StoreVar s=L"));
    s->EmitInstruction(inPushVar)->SetString(QStringLiteral("L"));
    s->EmitStoreVariable(arg, false);
    // The push of L has become the copy itself: i2 is A's index -1, and "LA" is the source name
    // followed by the target name.
    EXPECT_EQ(listRecord(*s->LastInstruction()), QStringLiteral("CopyVarRef i2=-1 i3=1 s=LA"));
    s->EmitInstruction(inPushConst)->vByte = ccNil;
    s->LastInstruction()->SetString(QStringLiteral("NIL"));
    // The true flag marks the declaring store, the one write a constant accepts; the same call
    // with false raises an error.
    s->EmitStoreVariable(constant, true);   // the constant's declaration
    EXPECT_EQ(listRecord(*s->LastInstruction()), QStringLiteral("StoreVarConst b=4 i=1 i3=3 s=NILC"));
    s->EmitInstruction(inPushInteger)->valueInt64 = 7;
    EXPECT_EQ(errorText([&] { s->EmitStoreVariable(constant, false); }),
              QStringLiteral("Cannot assign a value to constant 'C'.\r\nSource position: 1,1"));
    s->EmitStoreVariable(g, false);
    EXPECT_EQ(listRecord(*s->LastInstruction()), QStringLiteral("StoreGlobalVar s=G"));

    s->SetCurrentRoutine(nullptr);
    // With explicit declarations off, resolving an unknown name declares it, where the same lookup
    // of "Nobody" raised an error above.
    h.scripter.SetOptionExplicit(false);
    TatVariableInfo* implicit = s->ResolveVariable(QStringLiteral("New"));
    EXPECT_TRUE(implicit->Global());   // no routine is current
}

// Detaching unlinks the last record without destroying it, so code emitted meanwhile ends up in
// front of it once it is attached again.
TEST(CodeGen, DetachAndAttachMoveTheLastRecord)
{
    PascalHost h;
    TatScript* s = h.script();
    pSimplifiedCode a = s->EmitInstruction(inPrepare);
    pSimplifiedCode b = s->EmitInstruction(inWithObject);
    pSimplifiedCode detached = s->DetachLastInstruction();
    EXPECT_EQ(detached, b);
    EXPECT_EQ(s->LastInstruction(), a);
    // The counter is the index of the last record, not a total: one record remains, so it reads 0.
    EXPECT_EQ(s->InstructionCounter(), 0);
    pSimplifiedCode c = s->EmitInstruction(inSaveStackValue);
    s->AttachInstruction(detached);
    EXPECT_EQ(s->InstructionCount(), 3);
    EXPECT_EQ(a->Next, c);
    EXPECT_EQ(c->Next, b);
    EXPECT_EQ(b->Next, nullptr);
}

} // namespace
