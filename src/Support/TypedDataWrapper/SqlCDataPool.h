#pragma once
// Recycles SqlCData objects between conversions; grows to the largest number in use at once.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class SqlCTypeMetadataFactory;

class SqlCDataPool
{
  public:
    // Null takes the process-wide SqlCTypeMetadataFactory.
    explicit SqlCDataPool(SqlCTypeMetadataFactory* in_factory = nullptr);

    // Deletes every idle object.
    ~SqlCDataPool();

    SqlCDataPool(const SqlCDataPool&) = delete;
    SqlCDataPool& operator=(const SqlCDataPool&) = delete;

    // An object for the C type, owned by the caller until released.
    AutoPtr<SqlCData> Acquire(std::int16_t in_cType);

    // Takes the object back and empties the caller's pointer; a null pointer is fatal.
    void Release(AutoPtr<SqlCData>& in_data);

    // Number of idle objects.
    std::size_t GetIdleCount();

  private:
    std::vector<SqlCData*> m_idle;
    CriticalSection m_lock;
    SqlCTypeMetadataFactory* m_factory;
};
} // namespace Velmo::Support
