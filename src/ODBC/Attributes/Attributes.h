#pragma once
// The base of the environment, connection and statement attribute stores: the values the ODBC layer keeps
// itself, the stores that listen to this one, the owning handle's diagnostics (for warnings) and one
// re-entrant lock, plus the two conversions between application attribute buffers and AttributeData.
//
// A store that listens to another (a statement store listens to its connection's) is told of every value
// that store accepts. The listener list changes and is walked only under the lock of the store that
// notifies: RegisterListener and UnregisterListener take this store's lock, and the stores notify while they
// hold it.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <map>
#include <vector>

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::ODBC
{
using Support::AttributeData;
using Support::AttributeType;
using Support::AutoPtr;

class Attributes
{
  public:
    // in_warningListener: the owning handle's diagnostics, not owned.
    explicit Attributes(Support::IWarningListener* in_warningListener);
    virtual ~Attributes();

    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    // The listener callback: the store this one listens to accepted a value.
    virtual void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                  SQLINTEGER in_stringLength) = 0;

    // SQLGet*Attr: the attribute's value into the application's buffer.
    virtual void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                              SQLINTEGER* out_stringLength) = 0;

    // SQLSet*Attr: checks and stores the value (or hands it to the DSI object), then tells the listeners.
    virtual void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) = 0;

    // Removes the listener if present; takes this store's lock.
    virtual void UnregisterListener(Attributes* in_listener);

    // Appends the listener unless it is already there; takes this store's lock.
    void RegisterListener(Attributes* in_listener);

    // Calls AttributeChanged on each listener in registration order; a listener's exception ends the walk.
    // The caller holds this store's lock.
    void NotifyListeners(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    Support::CriticalSection& GetLock() { return m_lock; }

    // A new value of the type from an application's value pointer and string length: pointer and native
    // integers take all the pointer's bits, 32-bit integers the low 32, 16-bit integers the low 16; a wide
    // string is read from the pointer as Driver Manager text of in_stringLength bytes (SQL_NTS: terminated).
    // Another type throws HY000 "AttrTypeNotSupported".
    static AutoPtr<AttributeData> MakeNewAttrData(SQLPOINTER in_value, AttributeType in_type,
                                                  SQLINTEGER in_stringLength);

    // Writes a value into an application buffer (when given) and its length (when asked): pointers and native
    // integers as 8 bytes, 32-bit integers as 4, 16-bit integers as 2; a wide string as Driver Manager text
    // cut to in_bufferLength bytes with 01004 posted on in_diagnostics, its full length in bytes reported.
    static void ExtractAttrData(Support::IWarningListener* in_diagnostics, const AttributeData* in_value,
                                SQLINTEGER in_bufferLength, SQLPOINTER out_value,
                                SQLINTEGER* out_stringLength);

  protected:
    // The stored value, or null; the caller holds the lock.
    const AttributeData* FindValue(SQLINTEGER in_attribute) const;
    bool HasValue(SQLINTEGER in_attribute) const;
    // Stores the value, replacing (and destroying) an earlier one; the caller holds the lock.
    void StoreValue(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value);
    // Destroys every stored value; the caller holds the lock.
    void ClearValues() { m_values.clear(); }

    Support::IWarningListener* GetWarningListener() const { return m_warningListener; }

  private:
    std::map<SQLINTEGER, AutoPtr<AttributeData>> m_values;
    std::vector<Attributes*> m_listeners;
    Support::IWarningListener* m_warningListener;
    Support::CriticalSection m_lock;
};
} // namespace Velmo::ODBC
