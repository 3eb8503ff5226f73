#include "ODBC/Driver/ObjectWithHandle.h"

#include "Tools/Abort.h"

namespace Velmo::ODBC
{
ObjectWithHandle::~ObjectWithHandle() = default;

void ObjectWithHandle::SetHandle(SQLHANDLE in_handle)
{
    if (GetUnsetHandle() == in_handle)
        VELMO_FATAL("Assertion Failed: %s", "Can't set SQL_INVALID_HANDLE as handle value.");
    m_handle = in_handle;
    OnHandleSet();
}

void ObjectWithHandle::OnHandleSet() {}
} // namespace Velmo::ODBC
