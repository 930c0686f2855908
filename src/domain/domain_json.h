#pragma once
// The domain JSON of entity graphs exchanged with the portal: each entity
// an object {"$typename","$id"[,"$selfcontained"], members...}, a second
// occurrence of an entity a back reference {"$ref":n}, links nested
// objects, lists arrays.
//
// The writer is our own and compact: members in declaration order,
// ancestors first; strings escape \" \\ \/ \b \t \n \f \r, other control
// characters as \u00XX, and carry every other character unchanged (UTF-8).
// The reader works on nlohmann ordered_json (member order kept, so "$id"
// always precedes the references to it).
#include "platform/rtl/exceptions.h"
#include "platform/rtti/types.h"
#include "platform/variant/variant.h"
#include <nlohmann/json_fwd.hpp>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orm { class TBlob; }

// A document or member that cannot be written or read.
VORN_DECLARE_EXCEPTION(EDomainJsonError, Exception)

namespace domainjson {
// Text Base64: UTF-8 bytes, standard alphabet, lines of 76 joined by CR LF.
QString TextBase64Encode(const QString& text);
// Skips characters outside the alphabet; false when the rest is no Base64.
bool TextBase64Decode(const QString& base64, QString& text);
// Data Base64: alphabet "0-9A-Za-z+/", "=" padding, no line breaks.
QString DataBase64Encode(const QByteArray& bytes);
// False for a text that is not whole data Base64.
bool DataBase64Decode(const QString& base64, QByteArray& bytes);
} // namespace domainjson

class TCorvaneJsonSerializer {
public:
    TCorvaneJsonSerializer();
    // The document of one entity (or of a list object); "null" for none.
    // Links are loaded as needed. Raises EDomainJsonError naming the member
    // for a value that has no JSON form (a non-finite number, a type the
    // format does not carry).
    QString ToJson(TObject* entity);

    // Member (field) names never written; empty unless a caller fills it.
    QStringList excludedPropertyNames;

private:
    void writeObjectOrList(QString& out, TObject* obj, bool top);
    void writeObject(QString& out, TObject* obj, bool top, bool idOnly);
    void writeMember(QString& out, TObject* owner, const rtti::Field* f);
    void writeValue(QString& out, const rtti::Field* f, const rtti::TypeInfo* type, const void* data,
                    const rtti::Value& v);

    QHash<const TObject*, int> FObjectMap;
    int FCurId = 0;
};

// A lazy link that a document describes instead of carrying it: a
// "$proxy" object ({"$proxy":"single"|"list","key":...,"class":owner
// class,"member":owner member}).
struct TJsonProxyInfo {
    bool isList = false;
    QString className;
    QString memberName;
    Variant key;  // a text, 64-bit integer, double, Boolean or null
};

// Blob data described instead of carried: a "$lazyblob" object.
struct TJsonBlobInfo {
    QString className;
    QString memberName;
    Variant key;
};

struct TDeferredLoadItem {
    QString className;
    QString classMemberName;
    QString classKeyName;
    bool isListMember = false;
    QString itemType;
    QString itemKey;
};

class TCorvaneJsonDeserializer {
public:
    // The lookup: the object of that class and "ID" text (stored or new);
    // nullptr leaves the JSON object unread.
    using TFindObjectEvent = std::function<TObject*(TCorvaneJsonDeserializer& sender, TClass objectClass,
                                                   const QString& objectID)>;

    // Gives the object of a lazy link read from a description, when the
    // link is first read.
    using ProxyLoaderFn = std::function<TObject*(const TJsonProxyInfo& info)>;
    // Gives the bytes of a blob read from a description, when first read.
    using BlobLoaderFn = std::function<QByteArray(const TJsonBlobInfo& info)>;
    // Called for every entity object finished, repeats included.
    using TObjectCreatedEvent = std::function<void(TCorvaneJsonDeserializer& sender, TObject* object)>;
    // The second chance of TryResolveReference: the referenced object
    // (stored, say), or nullptr.
    using TTryResolveEvent =
        std::function<TObject*(TCorvaneJsonDeserializer& sender, const TDeferredLoadItem& item)>;

    TCorvaneJsonDeserializer();
    // Frees the entities read when OwnsEntities is set (each once).
    ~TCorvaneJsonDeserializer();
    TCorvaneJsonDeserializer(const TCorvaneJsonDeserializer&) = delete;
    TCorvaneJsonDeserializer& operator=(const TCorvaneJsonDeserializer&) = delete;

    TFindObjectEvent OnFindObject;
    // A "$proxy" description read into a member that is a lazy link itself
    // gives the link a loader that asks ProxyLoader on first read; without
    // one the link keeps what it holds.
    ProxyLoaderFn ProxyLoader;
    // A "$lazyblob" description read into a blob member leaves the blob
    // unread; its first read asks BlobLoader (empty bytes without one).
    BlobLoaderFn BlobLoader;
    TObjectCreatedEvent OnEntityCreated;
    TTryResolveEvent OnTryResolveFromDatabase;
    // Whether the reader frees the entities it finished when it is freed
    // (false unless set).
    bool OwnsEntities() const { return FOwnsEntities; }
    void SetOwnsEntities(bool owns) { FOwnsEntities = owns; }

    // Reads an object of resultClass (an array for a list class). Classes
    // named by "$typename" count only when they are entity classes that
    // resultClass reaches through its links and lists and that fit the
    // declared class of the place they are read into; anything else reads
    // as no object. Raises EDomainJsonError for a malformed document
    // (nesting deeper than 512, a "$ref" or "$id" that is not an integer, a
    // value of the wrong kind where the format requires one, malformed
    // Base64, an unknown enumeration name), naming the member.
    TObject* FromJson(const nlohmann::ordered_json& value, TClass resultClass);
    // The same from a JSON text.
    TObject* FromJsonText(const QString& text, TClass resultClass);

    // Errors raised while assigning read values: the member keeps its value
    // and reading goes on; each is recorded here for the caller's log.
    const QStringList& AssignmentErrors() const { return FAssignmentErrors; }
    // Every object finished, in order (repeats included); not owned.
    const std::vector<TObject*>& Entities() const { return FEntities; }
    int DeferredLoadListCount() const { return static_cast<int>(FDeferredLoadItems.size()); }
    const TDeferredLoadItem& DeferredLoadListGet(int index) const;
    // Removes the item (one that DeferredLoadListGet gave).
    void DeferredLoadListRemoveItem(const TDeferredLoadItem& item);
    // Resolves a deferred reference: the referenced object (read before,
    // or from OnTryResolveFromDatabase) is set into its owner's link, or
    // appended to its owner's list. False when there is no such object or
    // list member. Raises EDomainJsonError "Member not found" for an owner
    // not read, and "Member \"%s\" not found on class \"%s\"." for a
    // link member the owner's class lacks. The item stays in the list.
    bool TryResolveReference(const TDeferredLoadItem& item);

    // The description of a "$proxy" or "$lazyblob" object; raises
    // EDomainJsonError for a value that is none.
    TJsonProxyInfo ProxyInfoFromJson(const nlohmann::ordered_json& value) const;
    TJsonBlobInfo BlobInfoFromJson(const nlohmann::ordered_json& value) const;

private:
    struct Context;
    struct IdMap;
    TObject* readObjectOrList(Context& cx, TClass cls, TObject* existing, const nlohmann::ordered_json& value,
                              const QString& member, int depth);
    TObject* readObject(Context& cx, TClass declared, const nlohmann::ordered_json& value, const QString& member,
                        int depth);
    TObject* readList(Context& cx, TClass listClass, TObject* existing, const nlohmann::ordered_json& value,
                      const QString& member, int depth);
    TObject* readDeferredReference(Context& cx, const nlohmann::ordered_json& value);
    void readMember(Context& cx, TObject* target, const rtti::Member* member, const nlohmann::ordered_json& value,
                    int depth);
    rtti::Value readValue(Context& cx, TObject* target, const rtti::Member* member, const rtti::TypeInfo* type,
                          const nlohmann::ordered_json& value, int depth);
    void assign(TObject* target, const rtti::Member* member, const rtti::Value& v);
    void readBlob(orm::TBlob& blob, const QString& name, const nlohmann::ordered_json& value);
    TClass findClassOfTypeName(const Context& cx, const QString& typeName, TClass declared) const;
    const rtti::Member* findMember(TClass cls, const QString& name);

    QHash<QString, TObject*> FObjectMap;
    std::vector<TObject*> FEntities;
    bool FOwnsEntities = false;
    std::vector<std::unique_ptr<TDeferredLoadItem>> FDeferredLoadItems;
    QStringList FAssignmentErrors;
    QHash<QString, const rtti::Member*> FMemberCache;
};
