#pragma once
// Global script properties of an audit file: name and value pairs that the
// scripts of one file share.
#include "platform/rtti/object.h"
#include <vector>

class GlobalProperty : public TObject {
    VORN_CLASS(GlobalProperty)
public:
    QString name;
    QString value;
};

class GlobalProperties : public TObject {
    VORN_CLASS(GlobalProperties)
public:
    GlobalProperties() = default;
    GlobalProperties(const GlobalProperties&) = delete;
    GlobalProperties& operator=(const GlobalProperties&) = delete;
    ~GlobalProperties() override;

    std::vector<GlobalProperty*> items;

    // Always an object: an empty, blank or null text gives an empty list.
    static GlobalProperties* CreateFromString(const QString& json);
    // The first item whose name equals name after locale-aware
    // lower-casing, or nullptr.
    GlobalProperty* FindGlobalProperty(const QString& name) const;
    QString ToJSONString() const;
};
