/*
 * Strips one leading letter from ClassName(), so TatScripterLibrary would become
 * atScripterLibrary.
 */
#include "engine/library.h"

VORN_CLASS_IMPL(TatScripterLibrary, TObject)

QString TatScripterLibrary::LibraryName() const
{
    QString name = ClassName();
    if (name.startsWith(u'T') || name.startsWith(u't'))
        name.remove(0, 1);
    return name;
}
