#pragma once
// What the file stages need of the domain JSON: reading one audit file's
// object graph (asking findObject for every object it refers to by class
// and identifier) and writing one for an upload. Installed by the layer
// that provides the domain JSON; a stage that needs a missing one fails
// with a text.
#include "platform/rtti/object.h"
#include <QString>
#include <functional>

class TIBF_File;

using TFindObject = std::function<TObject*(TClass objectClass, const QString& objectID)>;
using TFileGraphReader = std::function<TIBF_File*(const QString& json, const TFindObject& findObject)>;
using TFileGraphWriter = std::function<QString(TIBF_File* file)>;

TFileGraphReader& FileGraphReader();
TFileGraphWriter& FileGraphWriter();
