/*
 * Gives entities a base with virtual hooks that do nothing or return empty values, so that a
 * derived class overrides only the ones it needs. Setters go through notifyChange, which calls
 * PropertyChanged while the field still holds the old value and stores the new one afterwards. The
 * attributes are plain data carriers: constructor arguments land unchanged in public fields, and
 * the classes without arguments say everything by being present.
 */
#pragma once
// The business-object base of every persistent object and the attribute
// vocabulary (BOAttributes) that annotates entity classes, their
// properties and their fields.
#include "platform/rtti/types.h"
#include "platform/rtti/nullable.h"
#include <QStringList>

class JSONDynamicVisibilities;

class TBOBaseObject : public TObject {
    VORN_CLASS(TBOBaseObject)
public:
    TBOBaseObject() = default;
    // Called by every notifying setter before it stores the new value.
    virtual void PropertyChanged(const QString& name, bool differs) {}
    // The hooks around saving and loading are empty here, so an override loses nothing by not
    // calling the base.
    virtual void OnSaving() {}
    virtual void OnSaved() {}
    virtual void OnLoaded() {}
    // An object that keeps this empty identifier has no class mapping, because
    // TAreaItemClassMappings::GetMapping answers an empty identifier with an empty reference.
    virtual QString GetClassIdentifier() const { return QString(); }
    virtual QStringList GetSExpressions() const { return QStringList(); }
    // A new object owned by the caller, or nullptr.
    virtual JSONDynamicVisibilities* GetDynamicVisibilities() const { return nullptr; }
    // The base drops the value, so GetDynamicVisibilities still returns nullptr afterwards; a
    // class that stores visibilities overrides both.
    virtual void SetDynamicVisibilities(const JSONDynamicVisibilities* value) {}
    bool IsChanged() const { return false; }
    void ResetIsChanged() {}

protected:
    // A notifying setter: reports whether the value differs, then stores it.
    template<class T>
    void notifyChange(const QString& name, T& field, const T& value)
    {
        // The comparison has to come before the assignment, or it would never find a difference.
        // With field 3 and value 5 the hook gets true and can still read 3; with 5 and 5 it is
        // called too, with false.
        PropertyChanged(name, !(field == value));
        // Stored even when the values are equal. If the hook throws, this line is not reached and
        // the field keeps its old value.
        field = value;
    }
};

VORN_ENUM(TRuleResultType, rrtError, rrtWarning, rrtInformation)

#define VORN_BO_ATTRIBUTE(Name)                                              \
    class Name : public TCustomAttribute {                                   \
        VORN_CLASS(Name)                                                     \
    public:                                                                  \
        Name() = default;                                                    \
    };

class DisplayNameAttribute : public TCustomAttribute {
    VORN_CLASS(DisplayNameAttribute)
public:
    // Explicit, like the other one-argument attributes, so that a plain text, bool or number does
    // not turn into an attribute unnoticed.
    explicit DisplayNameAttribute(const QString& name) : name(name) {}
    QString name;
};

class DisplayGroupAttribute : public TCustomAttribute {
    VORN_CLASS(DisplayGroupAttribute)
public:
    DisplayGroupAttribute(const QString& name, const QString& image) : name(name), image(image) {}
    QString name;
    QString image;
};

class DisplayGroupOrderAttribute : public TCustomAttribute {
    VORN_CLASS(DisplayGroupOrderAttribute)
public:
    explicit DisplayGroupOrderAttribute(const QString& order) : order(order) {}
    // The order is text, not a number: compared as text, "10" comes before "2".
    QString order;
};

class VisibleInDetailViewAttribute : public TCustomAttribute {
    VORN_CLASS(VisibleInDetailViewAttribute)
public:
    explicit VisibleInDetailViewAttribute(bool visible) : visible(visible) {}
    // An attribute holding false is not the same as no attribute: a reader can tell "hidden" from
    // "nothing said".
    bool visible;
};

class VisibleInListViewAttribute : public TCustomAttribute {
    VORN_CLASS(VisibleInListViewAttribute)
public:
    explicit VisibleInListViewAttribute(bool visible) : visible(visible) {}
    bool visible;
};

// These carry no data; a reader can only ask whether the attribute is there.
VORN_BO_ATTRIBUTE(AnchorAttribute)
VORN_BO_ATTRIBUTE(PasswordAttribute)
VORN_BO_ATTRIBUTE(StandAlonePersistenceAttribute)
VORN_BO_ATTRIBUTE(ExcludeFromHashAttribute)
VORN_BO_ATTRIBUTE(ValueListBOAttribute)

class ValueListAttribute : public TCustomAttribute {
    VORN_CLASS(ValueListAttribute)
public:
    ValueListAttribute(const QString& typeName, bool allowManualEntries)
        : typeName(typeName), allowManualEntries(allowManualEntries) {}
    // The type is given by name, so the compiler does not notice a name that matches no type.
    QString typeName;
    bool allowManualEntries;
};

class StringSizeAttribute : public TCustomAttribute {
    VORN_CLASS(StringSizeAttribute)
public:
    explicit StringSizeAttribute(int size) : size(size) {}
    int size;
};

class RuleRequiredFieldAttribute : public TCustomAttribute {
    VORN_CLASS(RuleRequiredFieldAttribute)
public:
    // There are no default arguments: each use states the message, the result type and the
    // function name, even if a text is empty.
    RuleRequiredFieldAttribute(const QString& customMessageTemplate, TRuleResultType resultType,
                               const QString& analysisFunctionName)
        : customMessageTemplate(customMessageTemplate), resultType(resultType),
          analysisFunctionName(analysisFunctionName) {}
    QString customMessageTemplate;
    TRuleResultType resultType;
    QString analysisFunctionName;
};

VORN_BO_ATTRIBUTE(MobileHideAttribute)
VORN_BO_ATTRIBUTE(MobileNoSyncAttribute)
VORN_BO_ATTRIBUTE(PortalSyncInAttribute)
VORN_BO_ATTRIBUTE(PortalSyncoutAttribute)
VORN_BO_ATTRIBUTE(MobileTreatAsPicklistAttribute)
VORN_BO_ATTRIBUTE(SyncOIDOnlyAttribute)
