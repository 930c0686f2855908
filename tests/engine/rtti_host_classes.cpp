/*
 * Binds the names that scripts use to member pointers and captureless lambdas, so that the generic
 * invoker can reach these host types. Each class block names its parent, which is how a TRcBox
 * also answers to Name and Describe. Order within a block counts: among overloads with the same
 * number of arguments, the first one declared is called.
 */
#include "rtti_host_classes.h"

namespace rttihost {

VORN_RTTI_RECORD(TRcPoint)
{
    rec.field("X", &TRcPoint::X);
    rec.field("Y", &TRcPoint::Y);
    rec.field("Tag", &TRcPoint::Tag);
    rec.method("Sum", &TRcPoint::Sum);
    rec.method("Offset", &TRcPoint::Offset).param("D");
    rec.method("Twice", &TRcPoint::Twice).param("A");
}

VORN_RTTI_CLASS(TRcShape, TObject)
{
    cls.property("Name", &TRcShape::Name, &TRcShape::Name).published();
    cls.method("Describe", &TRcShape::Describe);
    // B is a reference in C++, so the script's variable gets the doubled value back. C may be left
    // out: Scale(1, n) with n = 6 returns 1 + 12 + 10 = 23.
    cls.method("Scale", &TRcShape::Scale).param("A").param("B").param("C").def(10);
    cls.method("Pick", +[](TRcShape&, int a) { return a; }).param("A");
    cls.method("Pick", +[](TRcShape&, int a, int b) { return a * b; }).param("A").param("B");
    // Has to stay ahead of the string version, as the tests expect Kind('x') to return "int".
    cls.method("Kind", +[](TRcShape&, int) { return QStringLiteral("int"); }).param("A");
    cls.method("Kind", +[](TRcShape&, const QString&) { return QStringLiteral("string"); }).param("A");
}

VORN_RTTI_CLASS(TRcLeaf, TObject)
{
    cls.property("Weight", &TRcLeaf::Weight, &TRcLeaf::Weight);
}

VORN_RTTI_CLASS(TRcBox, TRcShape)
{
    cls.constructor<QString, int>("Create").param("AName").param("AWidth");
    cls.property("Width", &TRcBox::Width, &TRcBox::Width).published();
    cls.property("Ratio", &TRcBox::Ratio, &TRcBox::Ratio);
    cls.property("Visible", &TRcBox::Visible, &TRcBox::Visible).published();
    cls.property("Letter", &TRcBox::Letter, &TRcBox::Letter);
    cls.property("Big", &TRcBox::Big, &TRcBox::Big);
    cls.property("Shade", &TRcBox::Shade, &TRcBox::Shade).published();
    cls.property("Shades", &TRcBox::Shades, &TRcBox::Shades).published();
    cls.property("Origin", &TRcBox::Origin, &TRcBox::Origin);
    cls.property("Link", &TRcBox::Link, &TRcBox::Link);
    cls.property("Leaf", &TRcBox::Leaf, &TRcBox::Leaf);
    cls.property("Tag", &TRcBox::Tag, &TRcBox::Tag);
    // The member is a plain double, so the date type is given here to make the value read back as
    // a date.
    cls.property("When", &TRcBox::When, &TRcBox::When).type(rtti::dateTimeType());
    cls.property("Values", &TRcBox::Values, &TRcBox::Values);
    cls.property("Count", &TRcBox::Count);
    cls.indexedProperty("Items", &TRcBox::Item, &TRcBox::SetItem).param("Index").makeDefault();
    // Head is marked as output only, while Rest needs its incoming value because Split adds to it.
    cls.method("Split", &TRcBox::Split).param("Text").param("Head", rtti::Param::Out).param("Rest");
    cls.method("Corner", &TRcBox::Corner);
    cls.method("MoveTo", &TRcBox::MoveTo).param("P");
    cls.classMethod("Greeting", &TRcBox::Greeting).param("Who");
    cls.method("Flag", &TRcBox::Flag).param("B");
    cls.method("ShadeMask", &TRcBox::ShadeMask).param("S");
    cls.method("LinkName", &TRcBox::LinkName).param("S");
    cls.method("Hidden", +[](TRcBox& self) { return self.FSecret; }).visibility(rtti::Visibility::Private);
    cls.field("Hits", &TRcBox::Hits).visibility(rtti::Visibility::Public);
    cls.field("FSecret", &TRcBox::FSecret);
}

VORN_RTTI_CLASS(TRcFixedBox, TRcBox)
{
    // No setter is given, so a write to Items of a TRcFixedBox fails instead of reaching the
    // inherited SetItem.
    cls.indexedProperty("Items", &TRcFixedBox::Fixed).param("Index").makeDefault();
}

VORN_RTTI_CLASS(TRcForm, TScriptFormBase)
{
    cls.constructor<TComponent*>("Create").param("AOwner");
    cls.method("Title", &TRcForm::Title);
}

VORN_RTTI_CLASS(TRcChildForm, TRcForm)
{
    cls.constructor<TComponent*>("Create").param("AOwner");
}

} // namespace rttihost
