/*
 * Gives the mapping attributes their VORN_CLASS_IMPL counterparts to the VORN_CLASS lines in their
 * declarations, each with TCustomAttribute as its base, so the two lists have to be kept in step.
 */
#include "platform/orm/attributes.h"
#include "platform/rtti/declare.h"

namespace orm {
VORN_CLASS_IMPL(Entity, TCustomAttribute)
VORN_CLASS_IMPL(Automapping, TCustomAttribute)
VORN_CLASS_IMPL(Table, TCustomAttribute)
VORN_CLASS_IMPL(Id, TCustomAttribute)
VORN_CLASS_IMPL(Inheritance, TCustomAttribute)
VORN_CLASS_IMPL(Column, TCustomAttribute)
VORN_CLASS_IMPL(Association, TCustomAttribute)
VORN_CLASS_IMPL(JoinColumn, TCustomAttribute)
VORN_CLASS_IMPL(ManyValuedAssociation, TCustomAttribute)
VORN_CLASS_IMPL(ForeignJoinColumn, TCustomAttribute)
VORN_CLASS_IMPL(Transient, TCustomAttribute)
} // namespace orm
