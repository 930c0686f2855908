/*
 * Turns the settings object into JSON text and back, driven by the fields registered for the
 * class. Rectangles do not follow the usual object form: a pair of functions writes and reads them
 * as arrays, and registering the class installs that pair. Loading therefore touches the class
 * before it parses anything. Saving goes through the same text that ToJSONString returns.
 */
#include "project/configuration.h"
#include "platform/json/json_model.h"
#include "platform/rtti/declare.h"
#include "project/text_files.h"
#include <QFileInfo>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// A rectangle from 10,20 to 110,70 is written as [10,20,110,70,[10,20],[110,70]].
void writeRect(QString& out, const rtti::Value& v)
{
    const TRect& r = *static_cast<const TRect*>(v.data());
    out += QStringLiteral("[%1,%2,%3,%4,[%1,%2],[%3,%4]]").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

rtti::Value readRect(const rtti::TypeInfo* type, const QByteArray& text)
{
    // Parsing runs with exceptions off. Broken text gives a discarded value, which is not an array
    // and so ends in the same EConversionError.
    auto j = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!j.is_array())
        throw EConversionError(QStringLiteral("A rectangle is an array"));
    // Checks before indexing, because operator[] on a constant JSON array has no defined result
    // past the end.
    auto at = [&](const nlohmann::ordered_json& a, size_t i) -> const nlohmann::ordered_json& {
        if (!a.is_array() || i >= a.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        return a[i];
    };
    // A corner is a 32-bit integer; a larger one is refused, not cut.
    auto num = [&](const nlohmann::ordered_json& e) -> int32_t {
        if (!e.is_number_integer())
            throw EConversionError(QStringLiteral("A rectangle holds integers"));
        // Unsigned values are compared as uint64_t, since a huge one could turn negative as
        // int64_t and pass. 2147483647 is accepted, 2147483648 refused.
        if (e.is_number_unsigned() ? e.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : e.get<int64_t>() < INT32_MIN || e.get<int64_t>() > INT32_MAX)
            throw EConversionError(QString::fromStdString(e.dump()) + QStringLiteral(" is out of range"));
        return static_cast<int32_t>(e.get<int64_t>());
    };
    TRect r;
    // The four flat numbers must be present and valid although the corners replace them:
    // [1,2,3,4,[5,6],[7,8]] gives 5, 6, 7, 8.
    r.Left = num(at(j, 0));
    r.Top = num(at(j, 1));
    r.Right = num(at(j, 2));
    r.Bottom = num(at(j, 3));
    const auto& tl = at(j, 4);
    r.Left = num(at(tl, 0));
    r.Top = num(at(tl, 1));
    const auto& br = at(j, 5);
    r.Right = num(at(br, 0));
    r.Bottom = num(at(br, 1));
    return rtti::Value::fromRaw(type, &r);
}

} // namespace

VORN_RTTI_RECORD_UNIT(TRect, "System.Types")
{
    rec.field("Left", &TRect::Left);
    rec.field("Top", &TRect::Top);
    rec.field("Right", &TRect::Right);
    rec.field("Bottom", &TRect::Bottom);
}

VORN_RTTI_CLASS_UNIT(TConfiguration, TObject, "UJSONModel_Configuration")
{
    using C = TConfiguration;
    json::RegisterCustomForm(TRect::StaticType(), {&writeRect, &readRect});
    cls.field("lastProjectPath", &C::lastProjectPath);
    cls.field("posClassMapping", &C::posClassMapping);
    cls.field("posProjectView", &C::posProjectView);
    cls.field("posSelectItem", &C::posSelectItem);
    cls.field("posValueList", &C::posValueList);
    cls.field("posViewExpressions", &C::posViewExpressions);
    cls.field("posOptions", &C::posOptions);
    cls.field("posMain", &C::posMain);
    cls.field("visibleClassMapping", &C::visibleClassMapping);
    cls.field("visibleProjectView", &C::visibleProjectView);
    cls.field("visibleSelectItem", &C::visibleSelectItem);
    cls.field("visibleValueList", &C::visibleValueList);
    cls.field("visibleViewExpressions", &C::visibleViewExpressions);
    cls.field("visibleOptions", &C::visibleOptions);
    cls.field("toolBoxWidth", &C::toolBoxWidth);
}

// The caller owns the returned object on each path.
TConfiguration* TConfiguration::LoadFromFile(const QString& filename)
{
    StaticClass();  // registers the rectangle form
    if (!QFileInfo(filename).exists())
        return new TConfiguration;
    QString text = textfiles::ReadAllText(filename);
    if (json::IsNoObjectText(text))
        return new TConfiguration;
    return json::JsonToNew<TConfiguration>(text);
}

QString TConfiguration::ToJSONString() const
{
    return json::ObjectToJson(this);
}

void TConfiguration::SaveToFile(const QString& filename) const
{
    textfiles::WriteAllText(filename, ToJSONString());
}
