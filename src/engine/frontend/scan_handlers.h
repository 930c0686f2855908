#pragma once
// Scan handlers of a grammar's rules that call members of a front end.
#include "engine/compiler/parser.h"

#include <cstddef>
#include <type_traits>

// Sets the scan handlers of rules to members of object (nullptr: none).
// Each member gets a handler function of its own that calls it directly.
template<class Object>
class TMemberScanProcs {
public:
    TMemberScanProcs(TNoTerminals& rules, Object* object) : m_rules(rules), m_object(object) {}
    template<auto Before, auto After>
    void set(int rule) const
    {
        m_rules.Items(rule)->AssignNodeScanningEvents(proc<Before>(), proc<After>());
    }

private:
    template<auto Member>
    TNodeScanProc proc() const
    {
        if constexpr (std::is_same_v<decltype(Member), std::nullptr_t>) {
            return TNodeScanProc();
        } else {
            Object* const object = m_object;
            return [object](TNoTerminalNode* node) { (object->*Member)(node); };
        }
    }
    TNoTerminals& m_rules;
    Object* m_object;
};
