#include "Support/TypedDataWrapper/SqlCDataPool.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Tools/Abort.h"

namespace Velmo::Support
{
SqlCDataPool::SqlCDataPool(SqlCTypeMetadataFactory* in_factory)
    : m_factory(in_factory ? in_factory : SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance())
{
}

SqlCDataPool::~SqlCDataPool()
{
    for (SqlCData* data : m_idle)
        delete data;
}

AutoPtr<SqlCData> SqlCDataPool::Acquire(std::int16_t in_cType)
{
    SqlCData* idle = nullptr;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_idle.empty())
        {
            idle = m_idle.back();
            m_idle.pop_back();
        }
    }
    if (!idle)
        return AutoPtr<SqlCData>(new SqlCData(m_factory, in_cType));

    try
    {
        idle->SetCType(in_cType);
    }
    catch (...)
    {
        // A failed re-typing leaves the pool as it was.
        CriticalSectionLock lock(m_lock);
        m_idle.push_back(idle);
        throw;
    }
    return AutoPtr<SqlCData>(idle);
}

void SqlCDataPool::Release(AutoPtr<SqlCData>& in_data)
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(!in_data.IsNull());
    m_idle.push_back(in_data.Get());
    in_data.Detach();
}

std::size_t SqlCDataPool::GetIdleCount()
{
    CriticalSectionLock lock(m_lock);
    return m_idle.size();
}
} // namespace Velmo::Support
