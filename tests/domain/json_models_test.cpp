/*
 * Checks how the JSON-backed models read, write, look up and copy their data, mostly against exact
 * JSON texts. A typical test parses a literal into a new object, hands the raw pointer to own(),
 * inspects the fields and compares what is written back. The tests share no state and can run in
 * any order. Several of them pin down differences between models, such as what an empty, blank or
 * null text yields and which JSON member fills which field.
 */
#include "domain/models/audit_step_state.h"
#include "domain/models/dynamic_visibility.h"
#include "domain/models/global_properties.h"
#include "domain/models/measures.h"
#include "domain/models/program_models.h"
#include "domain/models/script_expressions.h"
#include "platform/json/json_model.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The parsing and cloning functions return raw pointers that the caller has to delete; wrapping
// them frees the object even when an ASSERT leaves the test early.
template<class T>
std::unique_ptr<T> own(T* p)
{
    return std::unique_ptr<T>(p);
}

// Lets EXPECT_EQ compare with plain literals and print readable text when it fails.
std::string str(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(DynamicVisibilities, LookupsAndChanges)
{
    JSONDynamicVisibilities list;
    // A name not in the list counts as visible with colour 0, and asking for it does not add it,
    // as the HasItem check afterwards shows.
    EXPECT_TRUE(list.IsVisible(QStringLiteral("Width")));
    EXPECT_EQ(list.GetBackgroundColor(QStringLiteral("Width")), 0u);
    EXPECT_FALSE(list.HasItem(QStringLiteral("Width")));

    // Setting a colour for an unknown name creates the entry, visible by default and with its name
    // stored in lower case.
    list.AddOrModifyColor(QStringLiteral("Width"), 255);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(str(list.items[0]->mappedPropertyName), "width");
    EXPECT_TRUE(list.items[0]->isVisible);
    EXPECT_EQ(list.items[0]->backgroundColor, 255u);
    // The name matches whatever its case, so the entry is changed and not doubled. Its colour
    // stays 255, as the JSON below confirms.
    list.AddOrModify(QStringLiteral("WIDTH"), false);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_FALSE(list.IsVisible(QStringLiteral("width")));

    list.AddOrModify(QStringLiteral("Height"), true);
    EXPECT_EQ(list.GetBackgroundColor(QStringLiteral("height")), 0u);
    EXPECT_EQ(str(list.ToJSONString()),
              R"({"items":[{"mappedPropertyName":"width","isVisible":false,"backgroundColor":255},)"
              R"({"mappedPropertyName":"height","isVisible":true,"backgroundColor":0}]})");
}

TEST(DynamicVisibilities, DuplicatesReadFirstAndChangeLast)
{
    // The two names differ only in case, so both match a lookup for "width". The first entry
    // decides the answer, here false.
    auto list = own(JSONDynamicVisibilities::FromJSONString(QStringLiteral(
        R"({"items":[{"mappedPropertyName":"Width","isVisible":false},{"mappedPropertyName":"width","isVisible":true}]})")));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->IsVisible(QStringLiteral("width")));
    // The change goes to the last match: items[1] turns from true to false, and no third entry is
    // added.
    list->AddOrModify(QStringLiteral("WIDTH"), false);
    EXPECT_FALSE(list->items[1]->isVisible);
    EXPECT_EQ(list->items.size(), 2u);
}

TEST(AuditStepState, DefaultsAndZeroValues)
{
    // An empty text gives an object with the model's own defaults, such as isVisible true and the
    // button texts.
    auto d = own(JSONAuditStepStateData::FromJSONString(QString()));
    ASSERT_TRUE(d);
    EXPECT_EQ(str(d->ToJSONString()),
              R"({"isCompleted":false,"isEnabled":false,"isVisible":true,"isLeftButtonVisible":false,)"
              R"("isRightButtonVisible":true,"isInfoButtonVisible":true,"leftButtonText":"",)"
              R"("rightButtonText":"Open...","infoButtonText":"Info...","leftButtonGlyph":"H",)"
              R"("rightButtonGlyph":"H","infoButtonGlyph":"q"})");

    // Once there is a JSON object, members it lacks become false or empty and do not keep the
    // defaults: isVisible is false here but true above.
    auto r = own(JSONAuditStepStateData::FromJSONString(QStringLiteral(R"({"isCompleted":true})")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isCompleted);
    EXPECT_FALSE(r->isVisible);
    EXPECT_TRUE(r->rightButtonText.isEmpty());
    // A JSON null and a text of blanks both give no object, unlike the empty text above, so
    // callers have to check the result.
    EXPECT_EQ(JSONAuditStepStateData::FromJSONString(QStringLiteral(" null ")), nullptr);
    EXPECT_EQ(JSONAuditStepStateData::FromJSONString(QStringLiteral("  ")), nullptr);
}

TEST(GlobalPropertiesModel, TextsAndLookups)
{
    // This model differs from the step state: empty, blank and null texts all give a usable object
    // with an empty list.
    for (const char* t : {"", " \t", "null"}) {
        auto g = own(GlobalProperties::CreateFromString(QString::fromLatin1(t)));
        ASSERT_TRUE(g) << t;
        EXPECT_EQ(str(g->ToJSONString()), R"({"items":[]})");
    }
    auto g = own(GlobalProperties::CreateFromString(
        QStringLiteral(R"({"items":[{"name":"rate","value":"5"},{"name":"RATE","value":"6"},)"
                       R"({"name":"Note","value":"\u00FCber"}]})")));
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->FindGlobalProperty(QStringLiteral("RATE")));
    // "RATE" finds the entry "rate" with value 5, because the lookup ignores case and stops at the
    // first match. The exact match with value 6 comes second and loses.
    EXPECT_EQ(str(g->FindGlobalProperty(QStringLiteral("RATE"))->value), "5");
    EXPECT_EQ(g->items[2]->value, QStringLiteral("\u00FCber"));
    // In the raw literal the backslash sequence is six characters of JSON text. The reader turned
    // it into one letter, checked above, and the writer escapes that letter again with upper-case
    // hex digits.
    EXPECT_EQ(str(g->ToJSONString()),
              R"({"items":[{"name":"rate","value":"5"},{"name":"RATE","value":"6"},{"name":"Note","value":"\u00FCber"}]})");
    // A wrong shape, an array at the top or a number in place of the list, throws; it does not
    // count as empty.
    EXPECT_THROW(GlobalProperties::CreateFromString(QStringLiteral("[]")), EConversionError);
    EXPECT_THROW(GlobalProperties::CreateFromString(QStringLiteral(R"({"items":5})")), EConversionError);
}

TEST(ScriptExpressions, CloneIsDeepAndWritesAbsentOperandsAsNull)
{
    // Operands that are not set are written as null and not left out.
    Expression e;
    EXPECT_EQ(str(json::ObjectToJson(&e)),
              R"({"_operator":"","_operand1":null,"_operand2":null,"_operand3":null,"resultStoragePropertyName":""})");

    auto src = own(json::JsonToNew<Expression>(QStringLiteral(
        R"({"_operator":"+","_operand1":{"_type":"v","_variable":"a"},)"
        R"("_operand2":{"_type":"e","_expression":{"_operator":"*","_operand1":{"_literal":"2"}}}})")));
    ASSERT_TRUE(src);
    auto copy = own(Expression::Clone(src.get()));
    EXPECT_EQ(json::ObjectToJson(copy.get()), json::ObjectToJson(src.get()));
    EXPECT_EQ(copy->_operand3, nullptr);
    ASSERT_TRUE(copy->_operand2 && copy->_operand2->_expression);
    // Equal texts alone would not show a deep copy. The nested expressions must be separate
    // objects, so turning the copy's "*" into "-" leaves the source as it was.
    EXPECT_NE(copy->_operand2->_expression, src->_operand2->_expression);
    copy->_operand2->_expression->_operator = QStringLiteral("-");
    EXPECT_EQ(str(src->_operand2->_expression->_operator), "*");

    auto items = own(JSONProgramExpressions::FromJSONString(QString()));
    EXPECT_EQ(str(items->ToJSONString()), R"({"items":[]})");
    auto scripts = own(JSONAuditScripts::FromJSONString(
        QStringLiteral(R"({"scripts":[{"order":3,"title":"T","script":"begin end."}]})")));
    ASSERT_EQ(scripts->scripts.size(), 1u);
    EXPECT_EQ(scripts->scripts[0]->order, 3);
}

TEST(Measures, DeclaredNamesDifferingFromFields)
{
    // The literal holds decoys. The member scopeMeasureID fills the field scopeMeasureIDs, and
    // areaItemType fills classIdentifier, so the members spelled like those fields, with "x" and
    // "no", must be ignored.
    auto m = own(json::JsonToNew<TMeasures>(QStringLiteral(
        R"({"items":[{"scopeMeasureID":["a","b"],"scopeMeasureIDs":["x"],)"
        R"("transformations":[{"filter":{"areaItemType":"Pump","classIdentifier":"no",)"
        R"("propertiesV1":{"items":[{"type":"t","ranges":[{"from":"1","to":"9"}]}]}}}],)"
        R"("automaticAreaItems":[{"ARRAYINDEX":4}]}]})")));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->items.size(), 1u);
    Measure* measure = m->items[0];
    EXPECT_EQ(measure->scopeMeasureIDs, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    Filter* f = measure->transformations.at(0)->filter;
    ASSERT_TRUE(f);
    EXPECT_EQ(str(f->classIdentifier), "Pump");
    FilterPropertyItem* item = f->propertiesV1->items.at(0);
    EXPECT_EQ(str(item->_type), "t");
    EXPECT_EQ(str(item->ranges.at(0)->_to), "9");
    // ARRAYINDEX is the declared member name for this field, another one that differs from the
    // field's spelling.
    EXPECT_EQ(measure->automaticAreaItems.at(0)->arrayIndex, 4);

    // In an empty measure, unset objects are written as null and empty lists as []. Only these
    // members are looked for, so others can be added without breaking the test.
    Measure empty;
    QString text = json::ObjectToJson(&empty);
    for (const char* member : {"\"preConditionParseTree\":null", "\"postConditionParseTree\":null",
                               "\"areaItemClassHandling\":null", "\"scopeHandling\":null", "\"scopeMeasureID\":[]"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(member))) << member;
}

TEST(ProgramModels, ExactMemberNamesAndClone)
{
    auto p = own(json::JsonToNew<TCDEModel_Program>(QStringLiteral(
        R"({"usesRecommendations":true,"valueListValues":{"items":[]},"SExpressionsClientInfoForNewFiles3":"x",)"
        R"("Logos":{"items":[{"utilityName":"U","logoFilename":"u.png"}]},"measures":{"items":[{"id":"m"}]}})")));
    ASSERT_TRUE(p);
    // Member names must match in case: "usesRecommendations" leaves the flag false, and the exact
    // spelling parsed further down sets it.
    EXPECT_FALSE(p->UsesRecommendations);
    ASSERT_TRUE(p->valueListValues);
    // An object with an empty list is still created, which differs from a null member.
    EXPECT_TRUE(p->valueListValues->items.empty());
    EXPECT_EQ(str(p->SExpressionsClientInfoForNewFiles3), "x");
    EXPECT_EQ(str(p->Logos->items.at(0)->logoFilename), "u.png");
    auto q = own(json::JsonToNew<TCDEModel_Program>(QStringLiteral(R"({"UsesRecommendations":true})")));
    EXPECT_TRUE(q->UsesRecommendations);

    AreaItemPropertyValidator v;
    v.validateOnRecommended = true;
    auto c = own(AreaItemPropertyValidator::Clone(&v));
    EXPECT_TRUE(c->validateOnRecommended);
    EXPECT_FALSE(c->validateOnExisting);
    // A part missing in the source stays missing in the clone, and cloning null gives null instead
    // of failing.
    EXPECT_EQ(c->validator, nullptr);
    EXPECT_EQ(AreaItemPropertyValidator::Clone(nullptr), nullptr);
}

TEST(ProgramModels, ReadWriteReadIsStable)
{
    auto p = own(json::JsonToNew<TCDEModel_Program>(QStringLiteral(
        R"({"title":"P","permissions":{"moduleNames":["a"],"areaItemProperties":[{"typeName":"t",)"
        R"("validator":{"validateOnExisting":true,"validator":{"_operator":"="}}}]},)"
        R"("fundingSources":{"fundingSources":[{"id":"f","costItems":[{"materialPrice":1.5,"installationTaxPercentage":7}]}]},)"
        R"("TaxMaterial":0.1})")));
    ASSERT_TRUE(p);
    // The first output is the reference and not the input, since the input leaves out members that
    // the writer adds.
    QString once = json::ObjectToJson(p.get());
    auto again = own(json::JsonToNew<TCDEModel_Program>(once));
    EXPECT_EQ(json::ObjectToJson(again.get()), once);
    // The comma directly after 0.1 rules out a longer form such as 0.10000000000000001.
    EXPECT_TRUE(once.contains(QStringLiteral("\"TaxMaterial\":0.1,")));
}
